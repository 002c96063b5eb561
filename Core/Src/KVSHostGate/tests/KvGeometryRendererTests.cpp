// Tests of the geometry-list renderer: the traits it settles per item (style words, parent, entity,
// line style records, opacity, element overrides, highlight), the two trait modes, markers, filters,
// the kind dispatch and the end of a call.
#include "EntCvt/CEntCvt.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "KVSEntity/KvHatchCache.h"
#include "KVSEntity/KvTextHatchShapeDrawers.h"
#include "KVSHostGate/CParamsManager.h"
#include "Managers/IdLinkMap.h"
#include "StyleManagerScope.h"

#include <CKvDbEntity.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/GiRecorder.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvsHostBridge.h>
#include <Windows/Testing/Journal.h>

#include <cstdio>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "DrawersBuilt.h"
#include "GateHostFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::GiRecorder;
using kvs::testing::host::GiTraits;

constexpr KVS_STANDARD kStandard = 0x8000;
constexpr DWORD kRed = 0x000000FF;   // index colour 1
constexpr DWORD kBlue = 0x00FF0000;  // index colour 5

KvsEntityGeometry Line(double y = 0.0) {
  return KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, y, 0), KvGePoint3d(1, y, 0)));
}
KvsEntityGeometry With(KvsEntityGeometry item, std::int32_t id, std::int32_t value) {
  item.setIProperty(id, value);
  return item;
}
KvsEntityGeometry Styled(DWORD colour, std::int32_t code = 0, std::int32_t lineWeight = KVS_LINEWEIGHT_UNSET) {
  KvsEntityGeometry item = Line();
  item.setColor(colour);
  item.setLinetypeCode(code);
  item.setLineWeight(lineWeight);
  return item;
}
KvsEntityGeometry Named(KvsEntityGeometry item, const char16_t* linetype) {
  item.setSProperty(kGEP_LinetypeName, KvsStringW(linetype));
  return item;
}
KvsEntityGeometry Scaled(KvsEntityGeometry item, double scale) {
  item.setRProperty(kGEP_LinetypeScale, scale);
  return item;
}
KvsEntityGeometry TextItem(double height) {
  return KvsEntityGeometry(kvsText(KvsStringW(u"T"), KvGePoint3d(), KvGeVector3d(1, 0, 0), KvsStringW(u""), height));
}
AcCmEntityColor Index(Adesk::Int16 index) {
  AcCmEntityColor colour;
  colour.setColorIndex(index);
  return colour;
}
AcCmEntityColor Word(DWORD word) { return CEntCvt::ColorToAcEntityColor(word); }
KvElementOverride Record(std::int32_t key, DWORD flags, DWORD colour = KVS_COLOR_UNSET,
                         std::int32_t lineWeight = KVS_LINEWEIGHT_UNSET, std::int32_t visible = 1) {
  KvElementOverride record;
  record.key = key;
  record.flags = flags;
  record.color = colour;
  record.lineWeight = lineWeight;
  record.visible = visible;
  return record;
}

// The record layout the element tables of stored objects are written in.
static_assert(offsetof(KvElementOverride, color) == 4 && offsetof(KvElementOverride, lineWeight) == 8 &&
              offsetof(KvElementOverride, visible) == 12 && offsetof(KvElementOverride, hatchAngle) == 16 &&
              offsetof(KvElementOverride, hatchSpacing) == 24 && offsetof(KvElementOverride, flags) == 32);

// The arguments of a renderer call beside the list.
struct Call {
  DWORD flags = 0;
  AcDbEntity* entity = nullptr;
  AcDbDatabase* database = nullptr;
  const KvsEntityGeometry* parent = nullptr;
  const KvsArray<KvElementOverride>* overrides = nullptr;
  KvHatchCache** hatchCache = nullptr;
  double scale = 1.0;
};

class GeometryRendererTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    m_styles.emplace();
    CEntCvt::ResetCaches();
    m_dashed = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"KV_DASHED");  // code 3
    m_dotted = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"KV_DOTTED");  // code 5
    m_named = AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"KvTestNamed");
    m_entity.setDatabaseDefaults(m_db);
    m_entity.setColorIndex(3);
    m_entity.setLineWeight(AcDb::kLnWt050);
    m_entity.setLinetypeScale(4.0);
    m_entity.setLinetype(m_named);
    auto& styles = kvs::testing::kvxctl::styleManagerAnswers().styles;
    styles.setLineTypeColor(3, kRed);
    styles.setLineTypeWeight(3, 35);
    styles.setLineTypeColor(5, kBlue);
    styles.setLineTypeWeight(5, 70);
  }
  void TearDown() override {
    CEntCvt::ResetCaches();
    m_styles.reset();
    GateHostTest::TearDown();
  }

  static GiRecorder& Recorder() { return kvs::testing::host::giRecorder(); }

  // Draws the items into the cleared recorder's world draw.
  static void Draw(const std::vector<KvsEntityGeometry>& items, const Call& call = {}) {
    kvsGeomEntArray list;
    for (const KvsEntityGeometry& item : items) list.Add(item);
    Recorder().clear();
    drawEntityGeometry(&Recorder().worldDraw(), list, call.flags, kStandard, call.overrides, call.hatchCache,
                       call.entity, call.database, call.parent, call.scale);
    EXPECT_TRUE(Recorder().transformsBalanced());
  }
  // The traits of the primitive at a place (the defaults when there is none, after a failure).
  static GiTraits At(std::size_t index) {
    const auto primitives = Recorder().primitives();
    EXPECT_LT(index, primitives.size());
    return index < primitives.size() ? primitives[index]->traits : GiTraits();
  }
  // The number of trait setter calls of every kind.
  static std::size_t TraitCalls() {
    const auto& records = Recorder().records();
    return static_cast<std::size_t>(std::count_if(records.begin(), records.end(), [](const auto& record) {
      return record.kind == kvs::testing::host::GiRecord::Kind::Trait;
    }));
  }


  std::optional<kvs::testing::gate::StyleManagerScope> m_styles;
  AcDbObjectId m_dashed, m_dotted, m_named;
  AcDbLine m_entity;
};

// Colour, lineweight, linetype and linetype scale from the item, its parent, the line style record and
// the entity: one setter call each, and the value at the primitive.
TEST_F(GeometryRendererTest, TraitsFromItemParentEntityAndLineStyle) {
  const KvsEntityGeometry redParent = Scaled(Styled(kRed, 0, 25), 3.0);
  struct Row {
    const char* name;
    KvsEntityGeometry item;
    const KvsEntityGeometry* parent;
    bool entity;
    std::function<void(const GiTraits&)> check;
    const char* trait;  // its setter is called exactly once
  };
  const std::vector<Row> rows = {
      {"unset colour, parent's", Styled(KVS_COLOR_UNSET), &redParent, true,
       [](const GiTraits& t) { EXPECT_EQ(t.trueColor, Word(kRed)); }, "trueColor"},
      {"unset colour, entity's", Styled(KVS_COLOR_UNSET), nullptr, true,
       [](const GiTraits& t) { EXPECT_EQ(t.trueColor, Index(3)); }, "trueColor"},
      {"unset colour, index 7 without entity", Styled(KVS_COLOR_UNSET), nullptr, false,
       [](const GiTraits& t) { EXPECT_EQ(t.color, 7); }, "color"},
      {"line style colour by code", Styled(KVS_COLOR_BYLINESTYLE, 3), nullptr, true,
       [](const GiTraits& t) { EXPECT_EQ(t.trueColor, Word(kRed)); }, "trueColor"},
      {"line style colour by name: entity's", Named(Styled(KVS_COLOR_BYLINESTYLE, 3), u"KvTestNamed"), nullptr, true,
       [](const GiTraits& t) { EXPECT_EQ(t.trueColor, Index(3)); }, "trueColor"},
      {"own colour", Styled(kBlue), &redParent, true, [](const GiTraits& t) { EXPECT_EQ(t.trueColor, Word(kBlue)); },
       "trueColor"},
      {"unset lineweight, parent's", Styled(kRed), &redParent, true,
       [](const GiTraits& t) { EXPECT_EQ(t.lineWeight, CEntCvt::LineWeightToAc(25)); }, "lineWeight"},
      {"unset lineweight, entity's", Styled(kRed), nullptr, true,
       [](const GiTraits& t) { EXPECT_EQ(t.lineWeight, AcDb::kLnWt050); }, "lineWeight"},
      {"unset lineweight, 0 without entity", Styled(kRed), nullptr, false,
       [](const GiTraits& t) { EXPECT_EQ(t.lineWeight, AcDb::kLnWt000); }, "lineWeight"},
      {"line style lineweight", Styled(kRed, 3, KVS_LINEWEIGHT_BYLINESTYLE), nullptr, true,
       [](const GiTraits& t) { EXPECT_EQ(t.lineWeight, CEntCvt::LineWeightToAc(35)); }, "lineWeight"},
      {"own lineweight", Styled(kRed, 0, 18), nullptr, true,
       [](const GiTraits& t) { EXPECT_EQ(t.lineWeight, CEntCvt::LineWeightToAc(18)); }, "lineWeight"},
      {"linetype by name", Named(Styled(kRed, 3), u"KvTestNamed"), nullptr, false,
       [this](const GiTraits& t) { EXPECT_EQ(t.linetype, m_named); }, "lineType"},
      {"missing linetype name: not loaded", Named(Styled(kRed), u"KvMissing"), nullptr, true,
       [](const GiTraits& t) { EXPECT_TRUE(t.linetype.isNull()); }, "lineType"},
      {"linetype by record", Styled(kRed, 3), nullptr, true,
       [this](const GiTraits& t) { EXPECT_EQ(t.linetype, m_dashed); }, "lineType"},
      {"linetype from the entity", Styled(kRed), nullptr, true,
       [this](const GiTraits& t) { EXPECT_EQ(t.linetype, m_named); }, "lineType"},
      {"continuous linetype of the database", Styled(kRed), nullptr, false,
       [this](const GiTraits& t) { EXPECT_EQ(t.linetype, m_db->continuousLinetype()); }, "lineType"},
      {"linetype scale of the item", Scaled(Styled(kRed), 2.0), &redParent, true,
       [](const GiTraits& t) { EXPECT_DOUBLE_EQ(t.linetypeScale, 2.0); }, "lineTypeScale"},
      {"linetype scale of the parent", Styled(kRed), &redParent, true,
       [](const GiTraits& t) { EXPECT_DOUBLE_EQ(t.linetypeScale, 3.0); }, "lineTypeScale"},
      {"linetype scale of the entity", Styled(kRed), nullptr, true,
       [](const GiTraits& t) { EXPECT_DOUBLE_EQ(t.linetypeScale, 4.0); }, "lineTypeScale"},
      {"linetype scale times the drawing scale with 273", With(Scaled(Styled(kRed), 2.0), kGEP_KeepOwnProperties, 1),
       nullptr, true, [](const GiTraits& t) { EXPECT_DOUBLE_EQ(t.linetypeScale, 10.0); }, "lineTypeScale"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call call;
    call.entity = row.entity ? &m_entity : nullptr;
    call.database = m_db;
    call.parent = row.parent;
    call.scale = 5.0;
    Draw({row.item}, call);
    ASSERT_EQ(Recorder().primitives("polyline").size(), 1u);
    row.check(At(0));
    EXPECT_EQ(Recorder().traitCalls(row.trait), 1u);
  }

  // No linetype scale anywhere: left as it was.
  Call bare;
  bare.database = m_db;
  Draw({Styled(kRed)}, bare);
  EXPECT_EQ(Recorder().traitCalls("lineTypeScale"), 0u);
  EXPECT_EQ(Recorder().traitCalls("lineType"), 1u);
}

// Opacity: 0 skips the item without a setter call; above 100 counts as 100; a run of equal opacities sets
// the transparency once; an entry transparency by alpha scales the alpha.
TEST_F(GeometryRendererTest, OpacitySetsTheTransparencyOnChange) {
  Draw({With(Line(), kGEP_Opacity, 0)});
  EXPECT_TRUE(Recorder().primitives().empty());
  EXPECT_EQ(TraitCalls(), 0u);

  Draw({With(Line(), kGEP_Opacity, 150), With(Line(), kGEP_Opacity, 50), With(Line(), kGEP_Opacity, 50),
        With(Line(), kGEP_Opacity, 100), Line()});
  EXPECT_EQ(Recorder().primitives().size(), 5u);
  EXPECT_EQ(Recorder().traitValues("transparency"), (std::vector<std::string>{"alpha:127", "alpha:255"}));

  GiTraits entry = Recorder().initialTraits();
  entry.transparency = AcCmTransparency(127);  // the entity drawn at 50 %
  Recorder().setInitialTraits(entry);
  Draw({With(Line(), kGEP_Opacity, 50), With(Line(), kGEP_Opacity, 100)});
  EXPECT_EQ(Recorder().traitValues("transparency"), (std::vector<std::string>{"alpha:63", "alpha:127"}));
}

// Keep-traits mode: items without 273 after one without 273 set nothing. Entity-style mode: the entity's
// traits (those of line code 5 for code 105), no opacity and no element override record.
TEST_F(GeometryRendererTest, KeepTraitsAndEntityStyleModes) {
  Call keep;
  keep.flags = KVS_RENDER_KEEP_TRAITS;
  keep.entity = &m_entity;
  Draw({Styled(kRed), Styled(kBlue)}, keep);
  EXPECT_EQ(Recorder().primitives().size(), 2u);
  EXPECT_EQ(TraitCalls(), 0u);
  Draw({With(Styled(kRed), kGEP_KeepOwnProperties, 1), Styled(kBlue), Styled(kRed)}, keep);
  EXPECT_EQ(Recorder().traitValues("trueColor").size(), 2u) << "the item after a 273 item sets its own";
  EXPECT_EQ(At(2).trueColor, Word(kBlue));

  KvsArray<KvElementOverride> table;
  table.Add(Record(7, KVS_ELEMENT_OVERRIDE_COLOR, kRed, KVS_LINEWEIGHT_UNSET, 0));
  kvsHatch hatch;
  Call style;
  style.flags = KVS_RENDER_ENTITY_STYLE;
  style.entity = &m_entity;
  style.database = m_db;
  style.overrides = &table;
  Draw({With(With(Styled(kRed, 105, 18), kGEP_PartKey, 7), kGEP_Opacity, 0), Styled(kRed, 3, 18),
        With(KvsEntityGeometry(hatch), kGEP_PartKey, 7)},
       style);
  ASSERT_EQ(Recorder().primitives().size(), 2u) << "neither opacity 0 nor the hidden record counts";
  EXPECT_EQ(At(0).trueColor, Word(kBlue));
  EXPECT_EQ(At(0).linetype, m_dotted);
  EXPECT_EQ(At(0).lineWeight, CEntCvt::LineWeightToAc(70));
  EXPECT_EQ(At(1).trueColor, Index(3));
  EXPECT_EQ(At(1).linetype, m_named);
  EXPECT_EQ(At(1).lineWeight, AcDb::kLnWt050);
  EXPECT_DOUBLE_EQ(At(1).linetypeScale, 4.0);
  EXPECT_EQ(Recorder().traitCalls("transparency"), 0u);
  EXPECT_TRUE(Logged("Empty _hatch")) << "the hatch reached its drawer";
}

// Element overrides: the last record of a key wins; visible 0 hides unless hidden elements are shown,
// then in their colour; flag 1 with 0xFC000000 gives the entity's colour index; flag 2 the lineweight.
TEST_F(GeometryRendererTest, ElementOverrides) {
  KvsArray<KvElementOverride> table;
  table.Add(Record(1, KVS_ELEMENT_OVERRIDE_COLOR, kRed));
  table.Add(Record(2, 0, KVS_COLOR_UNSET, KVS_LINEWEIGHT_UNSET, 0));
  table.Add(Record(1, KVS_ELEMENT_OVERRIDE_COLOR, kBlue));
  table.Add(Record(3, KVS_ELEMENT_OVERRIDE_COLOR | KVS_ELEMENT_OVERRIDE_LINEWEIGHT, KVS_COLOR_UNSET, 70));
  Call call;
  call.entity = &m_entity;
  call.overrides = &table;
  const std::vector<KvsEntityGeometry> items = {With(Styled(kRed), kGEP_PartKey, 1),
                                                With(Styled(kRed), kGEP_PartKey, 2),
                                                With(Styled(kRed, 0, 18), kGEP_PartKey, 3), Styled(kRed)};
  Draw(items, call);
  ASSERT_EQ(Recorder().primitives().size(), 3u) << "the hidden element is not drawn";
  EXPECT_EQ(At(0).trueColor, Word(kBlue)) << "the last record of the key";
  EXPECT_EQ(At(1).color, 3) << "the entity's colour index";
  EXPECT_EQ(At(1).lineWeight, CEntCvt::LineWeightToAc(70));
  EXPECT_EQ(At(2).trueColor, Word(kRed));

  gbShowHiddenElements = true;
  gnHiddenElementsColour = 0x00FFFF00;
  Draw(items, call);
  ASSERT_EQ(Recorder().primitives().size(), 4u);
  EXPECT_EQ(At(1).trueColor, Word(0x00FFFF00));
}

// Highlight by the flags and property 269; the colour looked up once per call from the entity's
// platform object; 0xFA000000 gives the module's colour, or the alternate over that colour; lineweight
// 1.00 mm for every kind but text.
TEST_F(GeometryRendererTest, Highlight) {
  const AcCmEntityColor highlight = Word(gnHighlightColour);
  struct Row {
    DWORD flags;
    std::optional<std::int32_t> control;
    bool highlighted;
  } rows[] = {{1, std::nullopt, true}, {1, 1, false}, {1, 2, true},  {3, std::nullopt, false},
              {3, 2, true},            {0, 2, true},  {0, 3, false}, {0, std::nullopt, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.flags << " " << row.control.value_or(-1));
    Call call;
    call.flags = row.flags;
    Draw({row.control ? With(Styled(kRed), kGEP_HighlightControl, *row.control) : Styled(kRed)}, call);
    EXPECT_EQ(At(0).trueColor == highlight, row.highlighted);
    EXPECT_EQ(At(0).lineWeight == AcDb::kLnWt100, row.highlighted);
  }

  Call all;
  all.flags = KVS_RENDER_HIGHLIGHT;
  Draw({Styled(gnHighlightColour), TextItem(1.0)}, all);
  EXPECT_EQ(At(0).trueColor, Word(gnHighlightColourAlt)) << "the current colour is the highlight colour";
  EXPECT_EQ(Recorder().traitValues("lineWeight").size(), 3u) << "each item's own, the highlight's for the line only";

  // An entity whose platform object keeps its own highlight colour word.
  const AcDbObjectId id = Add<AcDbLine>();
  MObjPtr<CKvDbEntity> object(new CKvDbEntity);
  object->m_highlightMarker = kRed;
  ASSERT_TRUE(gIdsManager.Link(object->m_ID, id));
  ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvObject*>(static_cast<IKvDbObject*>(object.p))), S_OK);
  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
  kvs::testing::journal("kvtyp.objmgr").clear();
  all.entity = entity;
  Draw({Line(0), Line(1), Line(2), Line(3)}, all);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(At(i).trueColor, Word(kRed));
  const auto lookups = kvs::testing::journal("kvtyp.objmgr").lines();
  EXPECT_EQ(std::count_if(lookups.begin(), lookups.end(),
                          [](const std::string& line) { return line.rfind("GetObjectByID", 0) == 0; }),
            1);
  object->m_highlightMarker = KVS_COLOR_NONE;
  Draw({Line()}, all);
  EXPECT_EQ(At(0).trueColor, highlight);
  entity->close();
  gpKvObjManager->UnregisterObject(object->m_ID);
}

// Markers: 0 alone for an empty list; consecutive edges numbered from 0x7F7F7F80 with 0 between; points
// unmarked. Filters: while plotting, kind 1 points and items whose 270 is 0 are left out; regenAbort
// ends the loop.
TEST_F(GeometryRendererTest, MarkersAndFilters) {
  Call markers;
  markers.flags = KVS_RENDER_MARKERS;
  Draw({}, markers);
  EXPECT_EQ(Recorder().traitValues("selectionMarker"), (std::vector<std::string>{"0"}));
  EXPECT_TRUE(Recorder().primitives().empty());

  Draw({Line(), KvsEntityGeometry(KvGePoint3d(1, 1, 0)),
        KvsEntityGeometry(KvGeLine3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0))), Line(2)},
       markers);
  EXPECT_EQ(Recorder().markers(), (std::vector<Adesk::LongPtr>{0x7F7F7F80, 0, 0x7F7F7F81, 0x7F7F7F82}));
  EXPECT_EQ(Recorder().traitValues("selectionMarker"),
            (std::vector<std::string>{"0", "2139062144", "0", "2139062145", "0", "2139062146", "0"}));

  KvsEntityGeometry second;
  second.setPoint(KvGePoint3d(2, 2, 0), KvsEntityGeometry::kPoint2);
  Recorder().setPlotGeneration(true);
  Draw({KvsEntityGeometry(KvGePoint3d(1, 1, 0)), second, With(Line(), kGEP_Plotted, 0),
        With(Line(1), kGEP_Plotted, 1), Line(2)});
  Recorder().setPlotGeneration(false);
  const auto plotted = Recorder().primitives();
  ASSERT_EQ(plotted.size(), 3u);
  EXPECT_EQ(plotted[0]->args.rfind("1 2,2,0", 0), 0u) << plotted[0]->args;

  Recorder().setRegenAbortFrom(3);
  Draw({Line(0), Line(1), Line(2), Line(3)});
  EXPECT_EQ(Recorder().primitives().size(), 2u);
  Recorder().setRegenAbortFrom(0);
}

// The kinds the renderer draws itself, the hand-over to the text, hatch and linetype-shape drawers, and
// an unknown kind giving the trace and nothing else.
TEST_F(GeometryRendererTest, KindDispatch) {
  kvsHatch hatch;
  kvsRepeatedShape shape;
  // One pattern line across the unit square.
  hatch.contours.Add(kvsPline3d());
  hatch.contours[0].addVertex(KvGePoint3d(0, 0, 0));
  hatch.contours[0].addVertex(KvGePoint3d(1, 0, 0));
  hatch.contours[0].addVertex(KvGePoint3d(1, 1, 0));
  hatch.contours[0].addVertex(KvGePoint3d(0, 1, 0));
  hatch.contours[0].setClosed(true);
  hatch.patternType = 0;
  hatch.origin = KvGePoint2d(0.5, 0.5);
  shape.base = Line(5);
  shape.rLineLength = 5.0;  // the whole curve once
  KvsArray<KvElementOverride> table;
  table.Add(Record(9, 0));
  KvHatchCache* cache = nullptr;
  Call call;
  call.flags = 0xFF & ~(KVS_RENDER_HIGHLIGHT | KVS_RENDER_ENTITY_STYLE | KVS_RENDER_KEEP_TRAITS);
  call.entity = &m_entity;
  call.database = m_db;
  call.overrides = &table;
  call.hatchCache = &cache;
  call.scale = 2.0;
  Draw({KvsEntityGeometry(KvGePoint3d(1, 2, 3)), Line(),
        KvsEntityGeometry(KvGeLine3d(KvGePoint3d(1, 1, 0), KvGeVector3d(0, 2, 0))),
        KvsEntityGeometry(KvGeRay3d(KvGePoint3d(1, 1, 0), KvGeVector3d(3, 0, 0))), TextItem(1.0),
        With(KvsEntityGeometry(hatch), kGEP_PartKey, 9), KvsEntityGeometry(hatch), KvsEntityGeometry(shape)},
       call);
  std::vector<std::string> drawn;
  for (const auto* primitive : Recorder().primitives()) drawn.push_back(primitive->name + " " + primitive->args);
  // The text with flags 0x90 in a world draw: its frame; the repeated shape: its whole base line.
  EXPECT_EQ(drawn, (std::vector<std::string>{"polyline 1 1,2,3 normal=- marker=-1",
                                             "polyline 2 0,0,0 1,0,0 normal=- marker=-1", "xline 1,1,0 1,3,0",
                                             "ray 1,1,0 4,1,0",
                                             "polyline 5 0,0,0 1,0,0 1,1,0 0,1,0 0,0,0 normal=- marker=-1",
                                             "polyline 2 0,0.5,0 1,0.5,0 normal=- marker=-1",
                                             "polyline 2 0,0.5,0 1,0.5,0 normal=- marker=-1",
                                             "polyline 2 0,5,0 1,5,0 normal=- marker=-1"}));
  // The hatch drawer got the cache slot and each item's key: key 9 is kept, -1 is not.
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->GetCount(), 1);
  EXPECT_NE(cache->find(9, hatch), nullptr);
  delete cache;

  Recorder().clear();
  Draw({KvsEntityGeometry()});
  EXPECT_TRUE(Recorder().primitives().empty());
  EXPECT_TRUE(Logged("Unsupported geometry type"));
}

// With the kind drawers built: an arc takes the next marker, a polyline one marker per segment from the
// same counter and 0 at its end, so the item after it goes on from there; a triangle is not filled.
TEST_F(GeometryRendererTest, DrawersContinueTheMarkerCounter) {
  if (!kvs::testing::gate::CurveDrawersBuilt() || !kvs::testing::gate::ShellDrawersBuilt())
    GTEST_SKIP() << "needs the curve, polyline and triangle drawers";
  kvsPline3d polyline;
  polyline.addVertex(KvGePoint3d(0, 0, 0));
  polyline.addVertex(KvGePoint3d(1, 0, 0));
  polyline.addVertex(KvGePoint3d(1, 1, 0));
  kvsTriangle triangle;
  triangle.points[1] = KvGePoint3d(1, 0, 0);
  triangle.points[2] = KvGePoint3d(0, 1, 0);
  GiTraits filled = Recorder().initialTraits();
  filled.fillType = kAcGiFillAlways;
  Recorder().setInitialTraits(filled);
  Call call;
  call.flags = KVS_RENDER_MARKERS;
  Draw({KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(), KvGeVector3d(0, 0, 1), 1.0)), KvsEntityGeometry(polyline),
        Line(), KvsEntityGeometry(triangle)},
       call);
  EXPECT_EQ(Recorder().markers(), (std::vector<Adesk::LongPtr>{0x7F7F7F80, 0x7F7F7F81, 0x7F7F7F82, 0x7F7F7F83, 0}));
  const auto shells = Recorder().primitives("shell");
  ASSERT_EQ(shells.size(), 1u);
  EXPECT_EQ(shells[0]->traits.fillType, kAcGiFillNever);
}

// The text line thickness by the settings' kind (1 relative to the height over the scale, 2 absolute,
// 0 none), and none in keep-traits mode.
TEST_F(GeometryRendererTest, TextLineThickness) {
  auto& params = kvs::testing::kvtyp::defParams();
  struct Row {
    const char16_t* setting;
    DWORD flags;
    std::optional<std::int32_t> hundredths;
    double scale;
  } rows[] = {{u"1/4", 0, 100, 2.0},
              {u"1/4", 0, std::numeric_limits<std::int32_t>::max(), 0.0},  // a scale of 0 saturates
              {u"0.35", 0, 35, 2.0},
              {u"none", 0, std::nullopt, 2.0},
              {u"0.35", KVS_RENDER_KEEP_TRAITS, std::nullopt, 2.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(kvs::testing::text(row.setting));
    params.setValueParam(1078, KVSVariant(row.setting));
    CEntCvt::ResetCaches();
    Call call;
    call.flags = row.flags;
    call.database = m_db;
    call.scale = row.scale;
    Draw({With(TextItem(0.5), kGEP_KeepOwnProperties, 1)}, call);
    const auto weights = Recorder().traitValues("lineWeight");
    if (!row.hundredths) {
      EXPECT_EQ(weights.size(), 1u) << "only the item's own lineweight";
      continue;
    }
    ASSERT_EQ(weights.size(), 2u);
    AcGiSubEntityTraits& traits = Recorder().worldDraw().subEntityTraits();
    EXPECT_EQ(traits.lineWeight(), CEntCvt::LineWeightToAc(*row.hundredths));
  }
}

// The end of a call: after a shell, with a database known, a translation by the unit X vector pushed and
// popped at once; nothing without a shell or without a database. Every call clears the shell flag.
TEST_F(GeometryRendererTest, EndOfCall) {
  kvsTriangle triangle;
  triangle.points[1] = KvGePoint3d(1, 0, 0);
  triangle.points[2] = KvGePoint3d(0, 1, 0);
  const KvsEntityGeometry shell(triangle);
  if (!kvs::testing::gate::ShellDrawersBuilt()) GTEST_SKIP() << "needs the triangle drawer";
  struct Row {
    const char* name;
    KvsEntityGeometry item;
    AcDbDatabase* database;
    std::vector<std::string> transforms;
  };
  const std::vector<Row> rows = {
      {"shell and database", shell, m_db, {"pushModelTransform 1,0,0,1;0,1,0,0;0,0,1,0", "popModelTransform"}},
      {"shell without database", shell, nullptr, {}},
      {"no shell", Line(), m_db, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call call;
    call.database = row.database;
    Draw({row.item}, call);
    std::vector<std::string> transforms;
    for (const auto& record : Recorder().records()) {
      if (record.kind == kvs::testing::host::GiRecord::Kind::Push ||
          record.kind == kvs::testing::host::GiRecord::Kind::Pop)
        transforms.push_back(record.args.empty() ? record.name : record.name + " " + record.args);
    }
    EXPECT_EQ(transforms, row.transforms);
  }
  Draw({shell});
  EXPECT_TRUE(KvShellEmitted());
  Draw({});
  EXPECT_FALSE(KvShellEmitted()) << "the next call clears the flag";
}

}  // namespace KVS_UNITY_ID
}  // namespace
