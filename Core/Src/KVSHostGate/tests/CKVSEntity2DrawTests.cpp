// Tests of the custom entity's drawing: which lists reach the renderer and how, the update before
// drawing, mask outlines, viewport drawing and the guards that undo everything a draw changed.
#include "Documents/CKvDocumentManager.h"
#include "DocumentTestFixture.h"
#include "DrawersBuilt.h"
#include "EventsCaller/CEventsCaller.h"
#include "GateObjects/EntityFactoryRows.h"
#include "IGate/GateFlags.h"
#include "KVSEntity/CKVSEntity2.h"
#include "KVSEntity/EntityGeometryHooks.h"
#include "KVSEntity/KvHatchCommand.h"
#include "Pseudo/PseudoPrimitives.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <Host/AcDbViewport.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/ViewTesting.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <KvsHostBridge.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::GiRecorder;
using kvs::testing::TestShape;
using kvs::testing::gate::DocumentTest;

// A host entity carrying the mix-in, drawn as the custom entity's overrides draw.
class TestCarrier : public AcDbEntity, public CKVSEntity2 {
 public:
  KVS_ENTITY2_HOST_ANSWERS(AcDbEntity)
  HRESULT worldAnswer = S_OK;

 protected:
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override {
    worldAnswer = CKVSEntity2::worldDraw(draw, this, true);
    return worldAnswer != KVS_S_DRAW_PER_VIEWPORT;
  }
  void subViewportDraw(AcGiViewportDraw* draw) override { CKVSEntity2::viewportDraw(draw, this); }
};

// What the carrier handed the renderer: the list by its first item's element key, the flags and the
// other arguments.
struct DrawCall {
  std::string list;
  DWORD flags = 0;
  std::int32_t style = 0;
  int tableSize = 0;
  KvHatchCache** cache = nullptr;
  AcDbEntity* entity = nullptr;
  AcDbDatabase* database = nullptr;
  double scale = 0.0;
  AcGeMatrix3d model;
  IKvDocument* current = nullptr;     // the current platform document while drawing
  IKvDocument* parameters = nullptr;  // the document the default parameters pointed at

  std::string text() const {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s 0x%X", list.c_str(), static_cast<unsigned>(flags));
    return buffer;
  }
};

std::vector<DrawCall> gDrawCalls;
std::vector<std::string> gOutlines;  // "<colour code> <true colour r,g,b>" per outline drawn
bool gRendererThrows = false;

std::string ListName(const kvsGeomEntArray& list) {
  if (list.GetSize() == 0) return "empty";
  std::int32_t key = 0;
  list[0].getIProperty(256, key);
  switch (key) {
    case 1: return "extra";
    case 10: return "own";
    case 30: return "second";
    case 40: return "viewport";
  }
  return "other";
}

void RecordDraw(AcGiCommonDraw* draw, const kvsGeomEntArray& list, DWORD flags, KVS_STANDARD style,
                const KvsArray<KvElementOverride>* table, KvHatchCache** cache, AcDbEntity* entity,
                AcDbDatabase* database, const KvsEntityGeometry* /*parent*/, double scale) {
  if (gRendererThrows) throw std::runtime_error("renderer failed");
  DrawCall call{ListName(list), flags, style, table ? static_cast<int>(table->GetSize()) : -1, cache, entity,
                database, scale, {}};
  call.current = gKvDocManager.GetCurrentDocument().p;
  call.parameters = kvs::testing::kvtyp::defParams().document();
  draw->rawGeometry()->getModelToWorldTransform(call.model);
  gDrawCalls.push_back(call);
}

void RecordOutline(const KvsEntityGeometry& outline, AcGiCommonDraw* draw) {
  const AcCmEntityColor colour = draw->subEntityTraits().trueColor();
  gOutlines.push_back(std::to_string(static_cast<std::int32_t>(outline.color())) + " " +
                      std::to_string(colour.red()) + "," + std::to_string(colour.green()) + "," +
                      std::to_string(colour.blue()));
}

// A line item tagged with an element key.
KvsEntityGeometry Line(std::int32_t key, double length = 1.0) {
  KvsEntityGeometry line(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(length, 0, 0)));
  line.setIProperty(256, key);
  return line;
}

KvsEntityGeometry Outline(std::int32_t code) {
  KvsEntityGeometry outline = Line(0);
  outline.setColor(static_cast<DWORD>(code));
  return outline;
}

// The extra geometry sample with a count of the live objects, so a reference kept shows.
class CountedExtraGeometry : public kvs::testing::TestExtraGeometry {
 public:
  CountedExtraGeometry() { ++live; }
  ~CountedExtraGeometry() override { --live; }
  static HRESULT Create(IKvObject** object) {
    *object = static_cast<IKvExtraGeometry*>(new CountedExtraGeometry);
    return S_OK;
  }
  static inline int live = 0;
};

std::vector<std::string> Drawn() {
  std::vector<std::string> texts;
  for (const DrawCall& call : gDrawCalls) texts.push_back(call.text());
  return texts;
}

class CarrierDrawTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    gDrawCalls.clear();
    gOutlines.clear();
    gRendererThrows = false;
    m_previousDraw = SetDrawEntityGeometryHook(&RecordDraw);
    m_previousOutline = SetDrawOutlineHook(&RecordOutline);
    kvs::testing::registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0), S_OK);
    IKvObject* made = nullptr;
    ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made), S_OK);
    m_made.Attach(made);
    void* part = nullptr;
    ASSERT_EQ(made->QueryInterface(IID_IKvDbObject, &part), S_OK);
    m_object = static_cast<IKvDbObject*>(part);
    m_object->Release();
    m_shape = kvs::testing::testShapeOf(made);
    ASSERT_NE(m_shape, nullptr);
    m_shape->covering().Add(Line(10));
    m_shape->secondList.Add(Line(30));
    m_shape->viewportGeometry.Add(Line(40));
    m_object->m_lStatus = 0;
  }
  void TearDown() override {
    SetDrawEntityGeometryHook(m_previousDraw);
    SetDrawOutlineHook(m_previousOutline);
    gEventsCaller.m_strCommand = u"";
    gEventsCaller.m_nCommandDepth = 0;
    m_made.Release();
    DocumentTest::TearDown();
  }

  // A carrier of the test's platform object, not in a database.
  TestCarrier* NewCarrier() {
    auto* carrier = new TestCarrier;
    carrier->setDbObject(m_object);
    return carrier;
  }
  // A carrier added to the test's database, closed.
  AcDbObjectId AddCarrier() {
    TestCarrier* carrier = NewCarrier();
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, carrier), Acad::eOk);
    carrier->close();
    return id;
  }
  // True when the object opens for write: nothing holds it open.
  static bool Closed(AcDbObjectId id) {
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) return false;
    object->close();
    return true;
  }

  MObjPtr<IKvObject> m_made;
  IKvDbObject* m_object = nullptr;
  TestShape* m_shape = nullptr;
  DrawEntityGeometryHook m_previousDraw = nullptr;
  DrawOutlineHook m_previousOutline = nullptr;
};

// The refusals: nothing drawn; a sink drawn per viewport leaves the world pass to the viewport pass.
TEST_F(CarrierDrawTest, RefusalsDrawNothing) {
  GiRecorder& recorder = kvs::testing::host::giRecorder();
  TestCarrier empty;
  EXPECT_EQ(empty.CKVSEntity2::worldDraw(&recorder.worldDraw(), &empty), E_FAIL);
  TestCarrier* carrier = NewCarrier();
  EXPECT_EQ(carrier->CKVSEntity2::worldDraw(&recorder.worldDraw(), nullptr), E_FAIL);

  MObjPtr<IKvEntity, &IID_IKvEntity> sink = m_object->m_pSink;
  m_object->m_pSink.Release();
  EXPECT_EQ(carrier->CKVSEntity2::worldDraw(&recorder.worldDraw(), carrier), E_FAIL);
  m_object->m_pSink = sink;

  m_shape->entityFlags() |= KVS_ENTITY_PER_VIEWPORT;
  m_shape->viewportAnswer = E_FAIL;
  recorder.drawPasses(*carrier);
  EXPECT_EQ(carrier->worldAnswer, KVS_S_DRAW_PER_VIEWPORT);
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (std::vector<std::string>{"TestShape.getViewportGeometry 0 0,0,1 " +
                                      std::to_string(recorder.testViewport().viewportId()) + " 0 1"}))
      << "the viewport pass ran";
  EXPECT_TRUE(gDrawCalls.empty());
  delete carrier;
}

// A custom entity whose platform object is transparent for hatch boundaries draws nothing while
// "hatchedit" runs and as usual once the command has ended; an opaque one always draws.
TEST_F(CarrierDrawTest, TransparentEntityIsSkippedWhileHatchEditRuns) {
  kvsDbObject::rxInit();
  auto* base = dynamic_cast<CDbObjectPrototype*>(m_object);
  ASSERT_NE(base, nullptr);
  kvsDbObject carrier;
  carrier.setDbObject(m_object);
  for (const bool transparent : {true, false}) {
    SCOPED_TRACE(transparent);
    base->m_transparentForHatchBoundary = transparent;
    gEventsCaller.m_strCommand = u"HATCHEDIT";
    gDrawCalls.clear();
    kvs::testing::host::giRecorder().drawPasses(carrier);
    EXPECT_EQ(gDrawCalls.size(), transparent ? 0u : 1u);
    gEventsCaller.m_strCommand = u"";
    gDrawCalls.clear();
    kvs::testing::host::giRecorder().drawPasses(carrier);
    EXPECT_EQ(gDrawCalls.size(), 1u) << "drawn after the command";
  }
}

// The transparency test: a kvsDbObject whose platform object is transparent; not one whose object is
// opaque, a pseudo-primitive, another entity carrying the object, nor one without an object.
TEST_F(CarrierDrawTest, HatchTransparentEntity) {
  kvsDbObject::rxInit();
  auto* base = dynamic_cast<CDbObjectPrototype*>(m_object);
  ASSERT_NE(base, nullptr);
  kvsDbObject carrier;
  carrier.setDbObject(m_object);
  TestCarrier foreign;
  foreign.setDbObject(m_object);
  std::unique_ptr<AcDbEntity> pseudo(MakePseudoPrimitive(PseudoKind::Line));
  ASSERT_NE(pseudo, nullptr);
  ASSERT_EQ(BindPseudoObject(pseudo.get(), m_object), S_OK);
  EXPECT_FALSE(KvIsHatchTransparentEntity(&carrier));
  base->m_transparentForHatchBoundary = true;
  EXPECT_TRUE(KvIsHatchTransparentEntity(&carrier));
  EXPECT_FALSE(KvIsHatchTransparentEntity(pseudo.get()));
  EXPECT_FALSE(KvIsHatchTransparentEntity(&foreign));
  EXPECT_FALSE(KvIsHatchTransparentEntity(nullptr));
  kvsDbObject empty;
  EXPECT_FALSE(KvIsHatchTransparentEntity(&empty));
}

// Only "hatchedit" counts, in any case, whatever the event bridge's command count.
TEST_F(CarrierDrawTest, HatchCommandIsHatchEditOnly) {
  struct Row {
    const char16_t* command;
    std::int32_t depth;
    bool active;
  } rows[] = {{u"HATCHEDIT", 0, true}, {u"hatchedit", 1, true}, {u"HatchEdit", 2, true},
              {u"hatch", 1, false},    {u"BHATCH", 1, false},   {u"gradient", 1, false},
              {u"line", 1, false},     {u"", 0, false}};
  for (const Row& row : rows) {
    gEventsCaller.m_strCommand = row.command;
    gEventsCaller.m_nCommandDepth = row.depth;
    EXPECT_EQ(KvIsHatchCommandActive(), row.active) << kvs::testing::text(row.command) << " " << row.depth;
  }
}

// The update before drawing runs the base update with 0x400000 set; 0x1 and 0x2 stay set after it.
TEST_F(CarrierDrawTest, UpdateBeforeDrawing) {
  struct Row {
    const char* name;
    HRESULT rc;
    bool changed;
    bool emptyFlag;
    bool emptyList;
    bool updated;
  } rows[] = {
      {"new, rc -1, changed", E_NOTIMPL, true, false, false, true},
      {"new, rc 0, changed", S_OK, true, false, false, false},
      {"new, rc 1, changed", 1, true, false, false, true},
      {"new, rc -1, unchanged", E_NOTIMPL, false, false, false, false},
      {"new, rc 1, unchanged", 1, false, false, false, false},
      {"flag 0x20, empty list", S_OK, false, true, true, true},
      {"flag 0x20, filled list", S_OK, false, true, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::kvxctl::prototypeAnswers().updates.clear();
    m_shape->placementAnswer = row.rc;
    m_object->m_lStatus = row.changed ? KVS_DB_CHANGED : 0;
    m_shape->entityFlags() = row.emptyFlag ? (m_shape->entityFlags() | KVS_ENTITY_UPDATE_WHEN_EMPTY)
                                           : (m_shape->entityFlags() & ~KVS_ENTITY_UPDATE_WHEN_EMPTY);
    m_shape->covering().RemoveAll();
    if (!row.emptyList) m_shape->covering().Add(Line(10));
    TestCarrier* carrier = NewCarrier();
    kvs::testing::host::giRecorder().drawPasses(*carrier);
    EXPECT_EQ(carrier->worldAnswer, S_OK);
    const std::vector<LONG>& updates = kvs::testing::kvxctl::prototypeAnswers().updates;
    ASSERT_EQ(updates.size(), row.updated ? 1u : 0u);
    if (row.updated) {
      EXPECT_EQ(updates[0] & 0x400003, 0x400003);
      EXPECT_EQ(m_object->m_lStatus & 0x400003, 0x3);
    }
    delete carrier;
  }
}

// Which lists reach the renderer, by the second-list status, the second list's answer and the extra
// list's answer; with their flags.
TEST_F(CarrierDrawTest, ListsDrawn) {
  constexpr HRESULT kOther = E_FAIL;
  constexpr int kNone = -100;  // no extra geometry requested
  struct Row {
    bool second;
    HRESULT secondAnswer;
    HRESULT extra;
    std::vector<std::string> drawn;
  } rows[] = {
      {false, 0, kNone, {"own 0x4"}},
      {false, 0, 0, {"extra 0x4"}},
      {false, 0, 1, {"own 0x4", "extra 0x4"}},
      {false, 0, kOther, {"own 0x4"}},
      {true, 0, kNone, {"second 0x7"}},
      {true, 0, 0, {"second 0x7"}},
      {true, 0, 1, {"second 0x7"}},
      {true, 0, kOther, {"second 0x7"}},
      {true, 1, kNone, {"own 0x5", "second 0x7"}},
      {true, 1, 0, {"extra 0x5", "second 0x7"}},
      {true, 1, 1, {"own 0x5", "extra 0x5", "second 0x7"}},
      {true, 1, kOther, {"own 0x5", "second 0x7"}},
      {true, kOther, kNone, {"own 0x5", "second 0x7"}},
      {true, kOther, 0, {"extra 0x5", "second 0x7"}},
      {true, kOther, 1, {"own 0x5", "extra 0x5", "second 0x7"}},
      {true, kOther, kOther, {"own 0x5", "second 0x7"}},
  };
  ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_KvExtraGeometry, &CountedExtraGeometry::Create, nullptr, -1, 0, 0),
            S_OK);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.second) + " " + std::to_string(row.secondAnswer) + " " +
                 std::to_string(row.extra));
    gDrawCalls.clear();
    m_object->m_lStatus = row.second ? KVS_DB_SECOND_LIST : 0;
    m_shape->secondAnswer = row.secondAnswer;
    if (row.extra == kNone) {
      m_shape->entityFlags() &= ~KVS_ENTITY_EXTRA_GEOMETRY;
    } else {
      m_shape->entityFlags() |= KVS_ENTITY_EXTRA_GEOMETRY;
      m_shape->extraAnswer = row.extra;
    }
    TestCarrier* carrier = NewCarrier();
    kvs::testing::host::giRecorder().drawPasses(*carrier);
    EXPECT_EQ(carrier->worldAnswer, S_OK);
    EXPECT_EQ(Drawn(), row.drawn);
    EXPECT_EQ(CountedExtraGeometry::live, 0) << "the extra geometry object is released after the draw";
    delete carrier;
  }
}

// The arguments beside the list: the sink's style code, the element table, the entity's cache slot,
// the database and the object's scale divided by the transform's; the transform pushed around the
// draw and popped after it.
TEST_F(CarrierDrawTest, ArgumentsAndTransform) {
  m_shape->styleCode = 77;
  KvGeMatrix3d placement;
  placement.setToScaling(2.0);
  placement.entry[0][3] = 5.0;
  m_shape->placement = placement;
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  ASSERT_EQ(KvsQueryInterface(static_cast<IKvObject*>(m_object), IID_IKvDbEntity, entity), S_OK);
  entity->setScale(3.0);
  KvsArray<KvElementOverride> table;
  table.SetSize(2);
  auto* base = dynamic_cast<CDbObjectPrototype*>(m_object);
  ASSERT_NE(base, nullptr);
  base->setElementTable(table);

  const AcDbObjectId id = AddCarrier();
  GiRecorder& recorder = kvs::testing::host::giRecorder();
  ASSERT_EQ(kvs::testing::host::regen(id, recorder), Acad::eOk);
  ASSERT_EQ(gDrawCalls.size(), 1u);
  const DrawCall& call = gDrawCalls[0];
  EXPECT_EQ(call.style, 77);
  EXPECT_EQ(call.tableSize, 2);
  EXPECT_EQ(call.database, m_db);
  EXPECT_DOUBLE_EQ(call.scale, 1.5);
  EXPECT_TRUE(call.model.isEqualTo(kv2ac(placement)));
  EXPECT_TRUE(recorder.transformsBalanced());
  EXPECT_EQ(gCanRefreshDisplay, 1);
  EXPECT_TRUE(Closed(id));

  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(call.cache, &dynamic_cast<TestCarrier*>(object)->m_pHatchCache);
  object->close();
}

// Mask outlines: only for an entity with an id and outline flag, only colour fields 0 and 1, white for
// plots and proxies, else the space's background; the colours are read again only after the object
// manager's refresh stamp moved.
TEST_F(CarrierDrawTest, MaskOutlines) {
  if (!kvs::testing::gate::ShellDrawersBuilt()) GTEST_SKIP() << "needs the background colour of the shell drawers";
  m_shape->m_coveringItems.Add(Outline(0));
  m_shape->m_coveringItems.Add(Outline(1));
  m_shape->m_coveringItems.Add(Outline(5));
  kvs::testing::host::setDisplayColors(0x00030201, 0x00060504);
  GiRecorder& recorder = kvs::testing::host::giRecorder();

  TestCarrier* fresh = NewCarrier();
  m_shape->m_cdFlags = KVS_CD_MASK_OUTLINES;
  recorder.drawPasses(*fresh);
  EXPECT_TRUE(gOutlines.empty()) << "a new entity has no outlines drawn";
  delete fresh;

  const AcDbObjectId id = AddCarrier();
  m_shape->m_cdFlags = 0;
  kvs::testing::host::regen(id, recorder);
  EXPECT_TRUE(gOutlines.empty()) << "without the outline flag";
  m_shape->m_cdFlags = KVS_CD_MASK_OUTLINES;

  struct Row {
    const char* name;
    bool plot;
    AcGiRegenType type;
    bool tilemode;
    std::vector<std::string> outlines;
  } rows[] = {
      {"plot", true, kAcGiStandardDisplay, true, {"0 255,255,255", "1 255,255,255"}},
      {"proxy", false, kAcGiSaveWorldDrawForProxy, true, {"0 255,255,255", "1 255,255,255"}},
      {"model space", false, kAcGiStandardDisplay, true, {"0 1,2,3", "1 1,2,3"}},
      {"paper space", false, kAcGiStandardDisplay, false, {"0 4,5,6", "1 4,5,6"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    gOutlines.clear();
    recorder.setPlotGeneration(row.plot);
    recorder.setRegenType(row.type);
    m_db->setTilemode(row.tilemode);
    kvs::testing::host::regen(id, recorder);
    EXPECT_EQ(gOutlines, row.outlines);
  }
  recorder.setPlotGeneration(false);
  recorder.setRegenType(kAcGiStandardDisplay);
  m_db->setTilemode(true);

  kvs::testing::host::setDisplayColors(0x00090807, 0x00060504);
  gOutlines.clear();
  kvs::testing::host::regen(id, recorder);
  EXPECT_EQ(gOutlines, (std::vector<std::string>{"0 1,2,3", "1 1,2,3"})) << "same stamp: colours kept";
  kvs::testing::kvtyp::objManager().bumpStamp();
  gOutlines.clear();
  kvs::testing::host::regen(id, recorder);
  EXPECT_EQ(gOutlines, (std::vector<std::string>{"0 7,8,9", "1 7,8,9"})) << "stamp moved: read again";
}

// Viewport drawing: the record carries the viewport's id, view direction and number with its custom
// scale (1.0 without a viewport object); the record's list is drawn under its transform unless the
// sink answers non-zero; outlines without the colour filter, none for proxies.
TEST_F(CarrierDrawTest, ViewportDrawing) {
  if (!kvs::testing::gate::ShellDrawersBuilt()) GTEST_SKIP() << "needs the background colour of the shell drawers";
  m_shape->entityFlags() |= KVS_ENTITY_PER_VIEWPORT;
  m_shape->m_coveringItems.Add(Outline(0));
  m_shape->m_coveringItems.Add(Outline(5));
  m_shape->m_cdFlags = KVS_CD_MASK_OUTLINES;
  m_shape->viewportTransform.setToScaling(4.0);
  m_object->m_lStatus = KVS_DB_SECOND_LIST;
  kvs::testing::host::setDisplayColors(0x00030201, 0x00060504);

  auto* viewport = new AcDbViewport;
  viewport->setViewHeight(4.5);  // sheet height 9: scale 2
  AcDbObjectId viewportId;
  ASSERT_EQ(m_db->addAcDbObject(viewportId, viewport), Acad::eOk);
  viewport->close();
  const AcDbObjectId id = AddCarrier();

  GiRecorder& recorder = kvs::testing::host::giRecorder();
  kvs::testing::host::TestViewport& view = recorder.testViewport();
  view.number = 3;
  view.direction = AcGeVector3d(0, 1, 0);
  view.objectId = viewportId;
  ASSERT_EQ(kvs::testing::host::regen(id, recorder), Acad::eOk);
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (std::vector<std::string>{"TestShape.getViewportGeometry " + std::to_string(viewportId.asOldId()) +
                                      " 0,1,0 3 1 2"}));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"viewport 0x5"}));
  ASSERT_EQ(gDrawCalls.size(), 1u);
  EXPECT_TRUE(gDrawCalls[0].model.isEqualTo(kv2ac(m_shape->viewportTransform)));
  EXPECT_EQ(gOutlines, (std::vector<std::string>{"0 1,2,3", "5 1,2,3"}));
  EXPECT_TRUE(recorder.transformsBalanced());
  EXPECT_TRUE(Closed(viewportId));

  kvs::testing::journal("kvxctl.samples").clear();
  gDrawCalls.clear();
  gOutlines.clear();
  view.objectId = AcDbObjectId::kNull;
  recorder.setRegenType(kAcGiSaveWorldDrawForProxy);
  kvs::testing::host::regen(id, recorder);
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (std::vector<std::string>{"TestShape.getViewportGeometry 0 0,1,0 3 0 1"}));
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"viewport 0x5"}));
  EXPECT_TRUE(gOutlines.empty());

  gDrawCalls.clear();
  m_shape->viewportAnswer = 1;
  kvs::testing::host::regen(id, recorder);
  EXPECT_TRUE(gDrawCalls.empty());
}

// Both passes draw with the entity's drawing as the current platform document and the default
// parameters pointed at it, while another drawing is current; that one is current again after.
TEST_F(CarrierDrawTest, BothPassesDrawUnderTheEntitysDocument) {
  const AcDbObjectId id = AddCarrier();
  auto* other = new AcDbDatabase(true, true);
  IKvDocumentPtr otherDocument = gKvDocManager.GetOrCreateDocument(other, true);
  IKvDocumentPtr own = gKvDocManager.GetOrCreateDocument(m_db, true);
  GiRecorder& recorder = kvs::testing::host::giRecorder();
  for (const bool perViewport : {false, true}) {
    SCOPED_TRACE(perViewport ? "viewport drawing" : "world drawing");
    if (perViewport) m_shape->entityFlags() |= KVS_ENTITY_PER_VIEWPORT;
    gKvDocManager.SetCurrentDocument(otherDocument);
    gDrawCalls.clear();
    ASSERT_EQ(kvs::testing::host::regen(id, recorder), Acad::eOk);
    ASSERT_EQ(gDrawCalls.size(), 1u);
    EXPECT_EQ(gDrawCalls[0].list, perViewport ? "viewport" : "own");
    EXPECT_EQ(gDrawCalls[0].current, own.p);
    EXPECT_EQ(gDrawCalls[0].parameters, own.p);
    EXPECT_TRUE(gKvDocManager.GetCurrentDocument().IsSamePointer(otherDocument));
    EXPECT_EQ(kvs::testing::kvtyp::defParams().document(), nullptr);
  }
  otherDocument.Release();
  own.Release();
  Forget();
  delete other;
}

// Whatever throws inside a draw, and a draw nested in another, leaves the refresh flag at 1, the
// transforms balanced, the documents as before and nothing open.
TEST_F(CarrierDrawTest, GuardsUndoEverything) {
  const AcDbObjectId id = AddCarrier();
  auto* other = new AcDbDatabase(true, true);
  IKvDocumentPtr before = gKvDocManager.GetOrCreateDocument(other, true);
  gKvDocManager.SetCurrentDocument(before);
  GiRecorder& recorder = kvs::testing::host::giRecorder();

  struct Row {
    const char* name;
    std::function<void()> arrange;
  } rows[] = {
      {"renderer throws", [] { gRendererThrows = true; }},
      {"outline drawing throws",
       [this] {
         m_shape->m_coveringItems.Add(Outline(0));
         m_shape->m_cdFlags = KVS_CD_MASK_OUTLINES;
         SetDrawOutlineHook([](const KvsEntityGeometry&, AcGiCommonDraw*) { throw std::runtime_error("outline"); });
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.arrange();
    ASSERT_EQ(kvs::testing::host::regen(id, recorder), Acad::eOk);
    EXPECT_EQ(gCanRefreshDisplay, 1);
    EXPECT_TRUE(recorder.transformsBalanced());
    EXPECT_TRUE(gKvDocManager.GetCurrentDocument().IsSamePointer(before));
    EXPECT_EQ(kvs::testing::kvtyp::defParams().document(), nullptr);
    EXPECT_TRUE(Closed(id));
  }
  gRendererThrows = false;
  SetDrawOutlineHook(&RecordOutline);
  m_shape->m_cdFlags = 0;

  // A draw nested in another: the inner one's end puts the flag back to 1 as it stands.
  static TestCarrier* inner = nullptr;
  inner = NewCarrier();
  SetDrawEntityGeometryHook([](AcGiCommonDraw* draw, const kvsGeomEntArray& list, DWORD flags, KVS_STANDARD style,
                               const KvsArray<KvElementOverride>* table, KvHatchCache** cache, AcDbEntity* entity,
                               AcDbDatabase* database, const KvsEntityGeometry* parent, double scale) {
    EXPECT_EQ(gCanRefreshDisplay, 0);
    if (entity != inner) draw->rawGeometry()->draw(inner);
    RecordDraw(draw, list, flags, style, table, cache, entity, database, parent, scale);
  });
  ASSERT_EQ(kvs::testing::host::regen(id, recorder), Acad::eOk);
  EXPECT_EQ(gDrawCalls.size(), 2u);
  EXPECT_EQ(gCanRefreshDisplay, 1);
  EXPECT_TRUE(recorder.transformsBalanced());
  EXPECT_TRUE(Closed(id));
  delete inner;
  inner = nullptr;
  before.Release();
  Forget();
  delete other;
}

}  // namespace KVS_UNITY_ID
}  // namespace
