// The transient-graphics client: feature and custom markers, their glyphs, geometry lists, the pick
// through the entity monitor, and the client as the native gate hands it out.
#include "GraphicsTestFixture.h"

#include "Documents/CKvDocument.h"
#include "EntCvt/CEntCvt.h"
#include "GateObjects/EntityFactoryRows.h"
#include "GraphicsManager/CKvsGraphics3.h"
#include "EntityMonitorTesting.h"
#include "IGate/CKvNativeGate.h"

#include <IKvNativeGate.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsEmfParams.h>
#include <KvxCtl/Testing/MonitorSamples.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/Testing/GiPicture.h>
#include <Host/Testing/InputTesting.h>
#include <Host/Testing/TransientTesting.h>
#include <Host/Testing/ViewTesting.h>
#include <Windows/Testing/BuildFolders.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Script.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {
namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

KvsFeature Feature(const char16_t* name, DWORD flags, std::int32_t type, KvGePoint3d point,
                   KvGeVector3d vector = {}) {
  KvsFeature feature;
  feature.name = KvsStringW(name);
  feature.flags = flags;
  feature.type = type;
  feature.point = point;
  feature.vector = vector;
  return feature;
}

class GraphicsClientTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    kvs::testing::registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewKvDbEntity, nullptr, -1, 0, 0),
              S_OK);
    m_client.Attach(static_cast<CKvsGraphics3*>(NewKvsGraphics3()));
    ASSERT_TRUE(m_client.p);
  }
  void TearDown() override {
    m_client.Release();
    for (const kvsWorkID& id : m_registered) gpKvObjManager->UnregisterObject(id);
    m_objects.clear();
    GraphicsTest::TearDown();
  }

  // A registered platform object whose shape has the features (point P at the origin, vector V along X
  // at (10,0,0), other O at (0,10,0)) and a 4 x 2 box.
  kvsWorkID AddShape(std::vector<KvsFeature> features = {}) {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestShape, &made), S_OK);
    MObjPtr<IKvObject> object;
    object.Attach(made);
    kvs::testing::TestShape* shape = kvs::testing::testShapeOf(made);
    if (!shape) return kvsWorkID();
    if (features.empty())
      features = {Feature(u"P", KVS_FEATURE_FLAG_POINT, KVS_FEATURE_POINT, KvGePoint3d(0, 0, 0)),
                  Feature(u"V", KVS_FEATURE_FLAG_VECTOR, KVS_FEATURE_VECTOR, KvGePoint3d(10, 0, 0),
                          KvGeVector3d(1, 0, 0)),
                  Feature(u"O", 0x40, 7, KvGePoint3d(0, 10, 0), KvGeVector3d(0, 1, 0))};
    for (const KvsFeature& feature : features) shape->features.Add(feature);
    shape->box = kvsBoundBlock(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 2, 0));
    EXPECT_EQ(gpKvObjManager->RegisterObject(made), S_OK);
    m_registered.push_back(made->getWorkID());
    m_objects.push_back(object);
    return made->getWorkID();
  }
  // The names of the client's items in order.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& item : m_client->Items()) names.push_back(kvs::standin::ToUtf8(static_cast<const WCHAR*>(item.name)));
    return names;
  }
  // The client's item in the container; null when it has none.
  const KvGraphicsItem* ClientItem() const {
    KvDbGraphicsContainer3* container = Container();
    const int index = container ? container->FindLast(m_client->ClientItemId()) : -1;
    return index < 0 ? nullptr : &container->Items()[static_cast<std::size_t>(index)];
  }

  MObjPtr<CKvsGraphics3> m_client;
  std::vector<kvsWorkID> m_registered;
  std::vector<MObjPtr<IKvObject>> m_objects;
};

// The filter's argument bits select point, vector and other features; they are listed from the last
// feature to the first, and each kind follows its feature's type.
TEST_F(GraphicsClientTest, ShowFeaturesFiltersByKind) {
  const kvsWorkID shape = AddShape();
  struct Row {
    DWORD filter;
    std::vector<std::string> names;
    std::vector<DWORD> kinds;
  } rows[] = {{0x1, {"P"}, {1}}, {0x2, {"V"}, {2}}, {0x4, {"O"}, {4}}, {0x7, {"O", "V", "P"}, {4, 2, 1}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.filter);
    ASSERT_EQ(m_client->ShowFeatures(shape, row.filter, 3), S_OK);
    EXPECT_EQ(Names(), row.names);
    std::vector<DWORD> kinds;
    for (const auto& item : m_client->Items()) {
      kinds.push_back(item.kind);
      EXPECT_EQ(item.size, 4.0) << "the larger box side";
      EXPECT_EQ(item.colour, 3u);
    }
    EXPECT_EQ(kinds, row.kinds);
    ASSERT_NE(ClientItem(), nullptr);
    EXPECT_EQ(ClientItem()->client.p, m_client.p);
    ASSERT_EQ(m_client->HideFeatures(shape), S_OK);
    EXPECT_EQ(m_client->ClientItemId(), 0u) << "nothing left: the client item goes";
  }
  EXPECT_EQ(m_client->ShowFeatures(shape, 0, 3), E_FAIL) << "no feature passes";
  EXPECT_EQ(Container(), nullptr);
}

TEST_F(GraphicsClientTest, ShowingByNameUpdatesAndRefusesWhatIsMissing) {
  const kvsWorkID shape = AddShape();
  kvs::testing::kvtyp::defParams().setParam(5, 6);
  ASSERT_EQ(m_client->ShowFeature(shape, u"v", 0x7, 0x1000000), S_OK);
  ASSERT_EQ(Names(), std::vector<std::string>{"V"});
  EXPECT_EQ(m_client->Items()[0].colour, 6u) << "the default marker colour";
  const std::uint32_t id = m_client->Items()[0].id;
  ASSERT_EQ(m_client->ShowFeature(shape, u"V", 0x7, 2), S_OK);
  ASSERT_EQ(m_client->Items().size(), 1u) << "shown again: updated, not added";
  EXPECT_EQ(m_client->Items()[0].id, id);
  EXPECT_EQ(m_client->Items()[0].colour, 2u);

  EXPECT_EQ(m_client->ShowFeature(shape, nullptr, 0x7, 2), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !cstrFeatureName "));
  EXPECT_EQ(m_client->ShowFeature(shape, u"W", 0x7, 2), E_FAIL) << "no such feature";
  EXPECT_EQ(m_client->ShowFeatures(NewWorkId(), 0x7, 2), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pStdObject.p "));
  EXPECT_EQ(m_client->HideFeature(shape, nullptr), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !stName "));
  EXPECT_EQ(m_client->FindFeature(shape, u"v"), 0);
  EXPECT_EQ(m_client->FindFeature(shape, u"P"), -1);
}

// Custom markers: a new one under 0x80000000, an update by id; hiding and removal keep the client item
// while something is left.
TEST_F(GraphicsClientTest, CustomMarkersAndRemoval) {
  const KvGePoint3d point(1, 1, 0);
  const KvGeVector3d vector(0, 1, 0);
  DWORD first = KVS_GRAPHICS_NEW_MARKER, second = KVS_GRAPHICS_NEW_MARKER, unknown = 99;
  ASSERT_EQ(m_client->SetMarker(&point, nullptr, KVS_MARKER_POINT, first, 1), S_OK);
  ASSERT_EQ(m_client->SetMarker(nullptr, &vector, KVS_MARKER_VECTOR, second, 2), S_OK);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(second, 2u);
  EXPECT_EQ(m_client->SetMarker(&point, &vector, KVS_MARKER_OTHER, first, 4), S_OK);
  EXPECT_EQ(m_client->Items()[0].kind, KVS_MARKER_OTHER);
  EXPECT_EQ(m_client->Items()[0].vector, vector);
  EXPECT_EQ(m_client->SetMarker(&point, nullptr, 1, unknown, 1), E_FAIL);
  DWORD none = KVS_GRAPHICS_NEW_MARKER;
  EXPECT_EQ(m_client->SetMarker(nullptr, nullptr, 1, none, 1), E_FAIL);
  EXPECT_EQ(m_client->Items().size(), 2u);

  const std::uint32_t clientItem = m_client->ClientItemId();
  ASSERT_NE(clientItem, 0u);
  EXPECT_EQ(m_client->RemoveMarker(first), S_OK);
  EXPECT_EQ(m_client->ClientItemId(), clientItem) << "one marker left";
  EXPECT_EQ(m_client->RemoveMarker(first), S_FALSE);
  EXPECT_EQ(m_client->RemoveMarker(second), S_OK);
  EXPECT_EQ(m_client->ClientItemId(), 0u);
  EXPECT_EQ(Container(), nullptr);
}

// Clear removes the geometry lists the client added; a destroyed client leaves them.
TEST_F(GraphicsClientTest, GeometryListsGoWithClearOnly) {
  DWORD a = 0, b = 0;
  ASSERT_EQ(m_client->AddGeometry(a, Points(1)), S_OK);
  ASSERT_EQ(m_client->AddGeometry(b, Points(2)), S_OK);
  const KvGePoint3d point;
  DWORD marker = KVS_GRAPHICS_NEW_MARKER;
  ASSERT_EQ(m_client->SetMarker(&point, nullptr, 1, marker, 1), S_OK);
  ASSERT_EQ(m_client->RemoveGeometry(a), S_OK);
  ASSERT_EQ(m_client->GeometryIds().GetSize(), 1);
  EXPECT_EQ(m_client->GeometryIds()[0], b);
  ASSERT_EQ(m_client->Clear(), S_OK);
  EXPECT_TRUE(m_client->Items().empty());
  EXPECT_EQ(Container(), nullptr) << "the lists and the client item are gone";

  DWORD kept = 0;
  ASSERT_EQ(m_client->AddGeometry(kept, Points(1)), S_OK);
  EXPECT_EQ(m_client->GetRefCount(), 1) << "no client item holds it";
  m_client.Release();
  EXPECT_EQ(ItemIds(), std::vector<std::uint32_t>{kept});
}

// The glyphs of one marker by kind, spatial switch and size: what the builder was asked to draw.
TEST_F(GraphicsClientTest, GlyphsFollowKindSpatialSwitchAndSize) {
  struct Row {
    const char* what;
    DWORD kind;
    KvGeVector3d vector;
    bool param1051;
    bool document;
    int lines;    // line items (segments)
    int others;   // polylines and circles
  } rows[] = {
      {"plane point", 0x1, {}, false, false, 0, 1},
      {"plane vector in the plane", 0x2, {1, 0, 0}, false, false, 3, 0},
      {"plane vector out of the plane", 0x2, {0, 0, 1}, false, false, 0, 1},
      {"plane other in the plane", 0x4, {1, 0, 0}, false, false, 4, 0},
      {"plane other out of the plane", 0x4, {0, 0, 1}, false, false, 2, 2},
      {"spatial by kind: octahedron", 0x8, {}, false, false, 12, 0},
      {"spatial by parameter: octahedron", 0x1, {}, true, false, 12, 0},
      {"spatial by document: arrow", 0x2, {1, 0, 0}, false, true, 5, 0},
      {"spatial circle and axis", 0x40000000, {0, 0, 1}, false, false, 7, 1},
      {"spatial square and arrow", 0x20 | 0x40000000, {0, 0, 1}, false, false, 12, 2},
  };
  CKvDocument* document = AsDocument(gKvDocManager.GetCurrentDocument());
  ASSERT_NE(document, nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    kvs::testing::kvtyp::defParams().setParam(1051, row.param1051 ? 1 : 0);
    document->m_bSpatialGlyphs = row.document;
    ASSERT_EQ(m_client->Clear(), S_OK);
    const KvGePoint3d point(5, 5, 0);
    DWORD id = KVS_GRAPHICS_NEW_MARKER;
    ASSERT_EQ(m_client->SetMarker(&point, row.vector.length() > 0 ? &row.vector : nullptr, row.kind, id, 3), S_OK);
    ASSERT_EQ(m_client->RebuildMarkers(), S_OK);
    const kvsGeomEntArray& glyphs = m_client->Items()[0].geometry;
    int lines = 0, others = 0;
    for (int i = 0; i < glyphs.GetSize(); ++i) {
      (glyphs[i].geometryType() == KvsEntityGeometry::kLine ? lines : others)++;
      EXPECT_EQ(glyphs[i].color(), CEntCvt::ColorFromIndex(3));
    }
    EXPECT_EQ(lines, row.lines);
    EXPECT_EQ(others, row.others);
  }
  document->m_bSpatialGlyphs = false;
}

// A feature's glyph takes the object's size when it is under the marker size; a rebuild happens only
// when glyphs are missing or the marker size moved.
TEST_F(GraphicsClientTest, GlyphSizeAndRebuild) {
  const kvsWorkID shape = AddShape();
  ASSERT_EQ(m_client->ShowFeature(shape, u"P", 0x1, 1), S_OK);
  const KvGePoint3d point(0, 0, 0);
  DWORD marker = KVS_GRAPHICS_NEW_MARKER;
  ASSERT_EQ(m_client->SetMarker(&point, nullptr, KVS_MARKER_POINT, marker, 1), S_OK);
  ASSERT_EQ(m_client->RebuildMarkers(), S_OK);
  const kvsBoundBlock small = m_client->Items()[0].geometry.getBoundBlock();
  const kvsBoundBlock large = m_client->Items()[1].geometry.getBoundBlock();
  KvGePoint3d low, high;
  small.getMinMaxPoints(low, high);
  EXPECT_NEAR(high.x - low.x, 2 * 0.06 * 4.0, 1e-9) << "the circle of the item's size";
  large.getMinMaxPoints(low, high);
  EXPECT_GT(high.x - low.x, 2 * 0.06 * 4.0) << "a custom marker takes the marker size";

  kvs::testing::faults().failAlways("kvtyp.create");
  EXPECT_EQ(m_client->RebuildMarkers(), S_OK) << "nothing to rebuild, no builder made";
  ASSERT_EQ(m_client->SetMarker(&point, nullptr, KVS_MARKER_POINT, marker, 1), S_OK);
  EXPECT_EQ(m_client->RebuildMarkers(), E_FAIL);
  kvs::testing::faults().clear();
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pG.p "));
}

// The glyphs follow the zoom: a pixel size that moves the marker size (75 pixels) by more than 0.0001
// drops and rebuilds them, a smaller move keeps them. A failing builder shows whether a rebuild ran.
TEST_F(GraphicsClientTest, GlyphsRebuiltOnlyWhenTheMarkerSizeMoves) {
  const auto pixelSize = [](double size) {
    AcGeMatrix3d deviceToWorld;
    deviceToWorld(0, 0) = size;
    deviceToWorld(1, 1) = -size;
    kvs::testing::host::setPixelToWorld(deviceToWorld);
  };
  pixelSize(0.01);
  const kvsWorkID shape = AddShape();
  ASSERT_EQ(m_client->ShowFeature(shape, u"P", 0x1, 1), S_OK);
  ASSERT_EQ(m_client->RebuildMarkers(), S_OK);
  ASSERT_GT(m_client->Items()[0].geometry.GetSize(), 0);

  kvs::testing::faults().failAlways("kvtyp.create");
  pixelSize((0.75 + 0.00009) / 75.0);
  EXPECT_EQ(m_client->RebuildMarkers(), S_OK) << "a move under the tolerance keeps the glyphs";
  EXPECT_GT(m_client->Items()[0].geometry.GetSize(), 0);
  pixelSize((0.75 - 0.00011) / 75.0);
  EXPECT_EQ(m_client->RebuildMarkers(), E_FAIL) << "a larger move drops the glyphs and needs the builder";
  EXPECT_EQ(m_client->Items()[0].geometry.GetSize(), 0);
  kvs::testing::faults().clear();
  EXPECT_EQ(m_client->RebuildMarkers(), S_OK);
  EXPECT_GT(m_client->Items()[0].geometry.GetSize(), 0);
}

// The pick: the nearest marker of the object within the aperture is highlighted as the hover moves and
// answered with the mode's suffix; Escape answers none.
TEST_F(GraphicsClientTest, PickHighlightsTheNearestMarkerAndAnswersItsName) {
  using kvs::testing::host::Click;
  using kvs::testing::host::Escape;
  using kvs::testing::host::Hover;
  kvs::testing::kvtyp::setEntityMonitorFactory([] {
    return static_cast<IEntityMonitor*>(
        new kvs::testing::ScriptedEntityMonitor(kvs::testing::scriptedMonitorReader<Hover, Click, Escape>()));
  });
  const kvsWorkID shape = AddShape(
      {Feature(u"A", KVS_FEATURE_FLAG_POINT, KVS_FEATURE_POINT, KvGePoint3d(0, 0, 0)),
       Feature(u"B", KVS_FEATURE_FLAG_POINT, KVS_FEATURE_POINT, KvGePoint3d(3, 0, 0)),
       Feature(u"C", KVS_FEATURE_FLAG_VECTOR, KVS_FEATURE_VECTOR, KvGePoint3d(0, 3, 0), KvGeVector3d(1, 0, 0))});
  ASSERT_EQ(m_client->ShowFeatures(shape, 0x3, 1), S_OK);
  kvs::testing::host::GiRecorder recorder;
  ASSERT_EQ(kvs::testing::host::drawTransients(2, recorder), 1);

  kvs::testing::script().add(Hover(AcGePoint3d(3.1, 0, 0)));
  kvs::testing::script().add(Click());
  const KvsStringW picked = m_client->PickFeature(shape, 0x1, u"Pick", 5);
  EXPECT_EQ(kvs::standin::ToUtf8(static_cast<const WCHAR*>(picked)), "B:pnt");
  ASSERT_EQ(kvs::testing::scriptedMonitorOptions().size(), 1u);
  EXPECT_EQ(kvs::testing::scriptedMonitorOptions()[0].sink, static_cast<IUniEntMonitorSink*>(m_client.p));
  ASSERT_TRUE(kvs::testing::scriptedMonitorOptions()[0].options.has_value());
  EXPECT_FALSE(kvs::testing::scriptedMonitorOptions()[0].options->highlight);
  EXPECT_THAT(kvs::testing::journal("kvxctl.monitor").lines(), ::testing::Contains("PickEntity Pick 0"));
  for (const auto& item : m_client->Items()) EXPECT_EQ(item.highlight, 0u) << "cleared after the input";

  ASSERT_EQ(kvs::testing::host::drawTransients(2, recorder), 1);
  kvs::testing::script().add(Hover(AcGePoint3d(0.5, 3, 0)));
  kvs::testing::script().add(Click());
  EXPECT_EQ(kvs::standin::ToUtf8(static_cast<const WCHAR*>(m_client->PickFeature(shape, 0x2, u"Pick", 5))), "C:vec");

  ASSERT_EQ(kvs::testing::host::drawTransients(2, recorder), 1);
  kvs::testing::script().add(Hover(AcGePoint3d(3.1, 0, 0)));
  kvs::testing::script().add(Escape());
  EXPECT_TRUE(m_client->PickFeature(shape, 0x1, u"Pick", 5).IsEmpty());
}

// The same pick with a native gate installed: the context hands out the gate's monitor (slot 11), whose
// hover reaches the client as its sink through the scripted editor.
TEST_F(GraphicsClientTest, PickRunsThroughTheGatesOwnMonitor) {
  using kvs::testing::host::Click;
  using kvs::testing::host::Hover;
  CKvNativeGate gate;
  IKvNativeGate* previous = gpKvNativeGate;
  gpKvNativeGate = &gate;
  kvs::testing::host::noteInputStart();
  const kvsWorkID shape = AddShape(
      {Feature(u"A", KVS_FEATURE_FLAG_POINT, KVS_FEATURE_POINT, KvGePoint3d(0, 0, 0)),
       Feature(u"B", KVS_FEATURE_FLAG_POINT, KVS_FEATURE_POINT, KvGePoint3d(3, 0, 0))});
  ASSERT_EQ(m_client->ShowFeatures(shape, 0x1, 1), S_OK);
  kvs::testing::host::GiRecorder recorder;
  ASSERT_EQ(kvs::testing::host::drawTransients(2, recorder), 1);
  kvs::testing::script().add(Hover(AcGePoint3d(3.1, 0, 0)));
  kvs::testing::script().add(Click());
  const KvsStringW picked = m_client->PickFeature(shape, 0x1, u"Pick", 5);
  gpKvNativeGate = previous;
  EXPECT_EQ(kvs::standin::ToUtf8(static_cast<const WCHAR*>(picked)), "B:pnt");
  EXPECT_THAT(kvs::testing::journal("kvtyp.input").lines(), ::testing::Contains("GetEntityMonitor gate"));
  EXPECT_EQ(kvs::testing::gate::MonitorInputLeftovers(), std::vector<std::string>());
  for (const auto& item : m_client->Items()) EXPECT_EQ(item.highlight, 0u) << "cleared after the input";
}

// During the hover the highlighted plane glyph takes colour 255 and the highlight moves with the hover;
// the first of two equally near markers wins.
TEST_F(GraphicsClientTest, HoverMovesTheHighlight) {
  const kvsWorkID shape = AddShape(
      {Feature(u"A", KVS_FEATURE_FLAG_VECTOR, KVS_FEATURE_VECTOR, KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0)),
       Feature(u"B", KVS_FEATURE_FLAG_VECTOR, KVS_FEATURE_VECTOR, KvGePoint3d(0, 2, 0), KvGeVector3d(1, 0, 0))});
  ASSERT_EQ(m_client->ShowFeatures(shape, 0x2, 1), S_OK);
  // The pick's object and mode without a running input: an escape ends it at once.
  kvs::testing::kvtyp::setEntityMonitorFactory([] {
    return static_cast<IEntityMonitor*>(new kvs::testing::ScriptedEntityMonitor(
        [] { return kvs::testing::ScriptedMonitorInput{}; }));
  });
  EXPECT_TRUE(m_client->PickFeature(shape, 0x2, u"Pick", 1).IsEmpty());
  const auto hover = [this](KvGePoint3d at) {
    m_client->RebuildMarkers();
    EM_Entity entity;
    entity.point = at;
    bool flag = true;
    m_client->OnEntity(&entity, &flag);
    m_client->RebuildMarkers();
  };
  // Items are listed B, A (from the last feature); A's glyph runs along y = 0, B's along y = 2.
  hover(KvGePoint3d(0.2, 1.0, 0));
  ASSERT_EQ(Names(), (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(m_client->Items()[0].highlight, 0x2u) << "equally near: the first item wins";
  EXPECT_EQ(m_client->Items()[0].geometry[0].color(), CEntCvt::ColorFromIndex(255));
  hover(KvGePoint3d(0.2, 0.1, 0));
  EXPECT_EQ(m_client->Items()[0].highlight, 0u);
  EXPECT_EQ(m_client->Items()[0].geometry[0].color(), CEntCvt::ColorFromIndex(1));
  EXPECT_EQ(m_client->Items()[1].highlight, 0x2u);
}

// A native gate that records slot 25.
struct EmfGate : IKvNativeGate {
  using IKvNativeGate::createEmf;
  HRESULT createEmf(HENHMETAFILE* metafile, const KvsArray<kvsWorkID>& ids, const KvsEmfParams* options) override {
    gotMetafile = metafile;
    idCount = ids.GetSize();
    scale = options ? options->scale : -1.0;
    return S_OK;
  }
  HENHMETAFILE* gotMetafile = nullptr;
  int idCount = -1;
  double scale = 0.0;
};

TEST_F(GraphicsClientTest, TheMetafileGoesToTheGatesObjectExport) {
  EmfGate gate;
  IKvNativeGate* previous = gpKvNativeGate;
  gpKvNativeGate = &gate;
  HENHMETAFILE metafile = nullptr;
  KvsArray<kvsWorkID> ids;
  ids.Add(NewWorkId());
  EXPECT_EQ(m_client->CreateEmf(&metafile, ids), S_OK);
  gpKvNativeGate = previous;
  EXPECT_EQ(gate.gotMetafile, &metafile);
  EXPECT_EQ(gate.idCount, 1);
  EXPECT_EQ(gate.scale, 10.0) << "the default options";
}

TEST_F(GraphicsClientTest, TheNativeGateHandsOutANewClientEachTime) {
  CKvNativeGate gate;
  IKvsGraphics* first = gate.GetGraphics();
  IKvsGraphics* second = gate.GetGraphics();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->GetRefCount(), 1);
  first->Release();
  second->Release();
}

// The glyphs of every kind, plain (upper row) and highlighted by a hover (lower row), drawn through the
// container into the recording graphics and painted into the build tree's pictures folder for a person
// to look at. Each lower cell has a client of its own, since a client highlights one item at a time.
TEST_F(GraphicsClientTest, GlyphSheetPicture) {
  struct Cell {
    DWORD kind;
    KvGeVector3d vector;
  } cells[] = {{0x1, {}}, {0x2, {1, 1, 0}}, {0x2, {0, 0, 1}}, {0x4, {1, 0, 0}}, {0x4, {0, 0, 1}},
               {0x8, {}}, {0x10, {1, 1, 0}}, {0x20, {0, 1, 0}}, {0x40000000, {1, 0, 0}}};
  kvs::testing::kvtyp::setEntityMonitorFactory([] {
    return static_cast<IEntityMonitor*>(
        new kvs::testing::ScriptedEntityMonitor([] { return kvs::testing::ScriptedMonitorInput{}; }));
  });
  std::vector<MObjPtr<CKvsGraphics3>> clients;
  for (int row = 0; row < 2; ++row)
    for (int i = 0; i < static_cast<int>(std::size(cells)); ++i) {
      const KvGePoint3d at(i * 150.0, row * -150.0, 0);
      const kvsWorkID shape =
          AddShape({Feature(u"F", KVS_FEATURE_FLAG_POINT, KVS_FEATURE_POINT, at, cells[i].vector)});
      MObjPtr<CKvsGraphics3> client;
      client.Attach(static_cast<CKvsGraphics3*>(NewKvsGraphics3()));
      ASSERT_EQ(client->ShowFeatures(shape, 0x1, 3), S_OK);
      DWORD id = client->Items()[0].id;
      ASSERT_EQ(client->SetMarker(nullptr, &cells[i].vector, cells[i].kind, id, 3), S_OK);
      if (row == 1) {
        client->PickFeature(shape, 0x6, u"Pick", 3);  // the pick's object and mode; the input ends at once
        ASSERT_EQ(client->RebuildMarkers(), S_OK);
        EM_Entity hover;
        hover.point = at;
        client->OnEntity(&hover, nullptr);
        EXPECT_EQ(client->Items()[0].highlight, 0x6u);
      }
      clients.push_back(client);
    }
  kvs::testing::host::GiRecorder recorder;
  ASSERT_EQ(kvs::testing::host::drawTransients(2, recorder), 1);
  EXPECT_FALSE(recorder.primitives().empty());
  const auto written = kvs::testing::host::writePicture(
      recorder, kvs::testing::picturesFolder() / "transient-glyphs.png", 1400, 400);
  EXPECT_TRUE(written.written) << written.error;
}

}  // namespace KVS_UNITY_ID
}  // namespace
}  // namespace kvs::testing::gate
