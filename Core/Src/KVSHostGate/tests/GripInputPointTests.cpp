// The input point of a dragged input-point grip: which point the platform grip hears, its tracking flag,
// and the geometry, ids and reference of the key-point path the host snapped to.
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/GripState.h"
#include "kvsBaseObject/kvsDbObject.h"

#include "CarrierTesting.h"
#include "GateHostFixture.h"
#include "GripTesting.h"

#include <IKvEntityMonitor.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsHostBridge.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvGripData.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Hooks.h>
#include <Windows/User.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbGripData.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbViewport.h>
#include <Host/AcEd.h>
#include <Host/Testing/GiRecorder.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// A platform grip that keeps the records it heard.
class HearingGrip : public KvGripData {
 public:
  void onInputPoint(const EM_Entity& input) override { heard.push_back(input); }
  std::vector<EM_Entity> heard;
};

// The host's input point as a test sets it.
struct InputArgs {
  bool computed = false;
  int history = 0;
  AcGePoint3d raw{1, 2, 3}, osnapped{4, 5, 6}, computedPoint{7, 8, 9};
  int overrides = 0;
  AcArray<AcDbObjectIdArray> keyPaths;
  AcArray<AcDbObjectIdArray> alignment;
};

class GripInputPointTest : public kvs::testing::gate::GateHostTest {
 protected:
  void TearDown() override {
    kvs::testing::deliverKeyboard(VK_SHIFT, false, 0);
    gSelectedGrips.RemoveAll();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // The callback with the arguments; the host's point stays unchanged and the answer is 0.
  void Input(AcDbGripData* grip, const InputArgs& args) {
    bool changed = false;
    AcGePoint3d point(-1, -1, -1);
    kvs::testing::host::TestViewport viewport;
    const AcArray<AcDbCustomOsnapMode*> noModes;
    const AcArray<Adesk::GsMarker> noMarkers;
    const AcArray<AcDbObjectIdArray> noPaths;
    EXPECT_EQ(KvGripInputPointCallback(grip, AcDbObjectId::kNull, changed, point, viewport, AcDbObjectId::kNull,
                                       args.computed, args.history, AcGePoint3d(), args.raw, AcGePoint3d(),
                                       AcGePoint3d(), args.osnapped, 0, noModes, args.overrides, noModes,
                                       AcDbObjectIdArray(), noPaths, noMarkers, AcDbObjectIdArray(), args.keyPaths,
                                       noMarkers, args.alignment, args.computedPoint),
              AcDbGripOperations::eOk);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(point.isEqualTo(AcGePoint3d(-1, -1, -1)));
  }
  // The one record the grip heard for the arguments.
  EM_Entity Heard(const InputArgs& args) {
    HearingGrip grip;
    AcDbGripData data(AcGePoint3d(), &grip);
    Input(&data, args);
    EXPECT_EQ(grip.heard.size(), 1u);
    return grip.heard.empty() ? EM_Entity() : grip.heard.front();
  }
  static AcDbObjectIdArray Path(std::initializer_list<AcDbObjectId> ids) {
    AcDbObjectIdArray path;
    for (const AcDbObjectId& id : ids) path.append(id);
    return path;
  }
  static kvsWorkID Work(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }
};

TEST_F(GripInputPointTest, ThePointTheGripHearsFollowsTheHistory) {
  struct Row {
    const char* name;
    std::function<void(InputArgs&)> set;
    bool shift;
    KvGePoint3d point;
    bool tracking;
  };
  const auto withAlignment = [](InputArgs& a) {
    a.history = 0x80;
    a.alignment.append(AcDbObjectIdArray());
  };
  const Row rows[] = {
      {"raw point", [](InputArgs&) {}, false, KvGePoint3d(1, 2, 0), false},
      {"computed point", [](InputArgs& a) { a.computed = true; }, false, KvGePoint3d(7, 8, 0), false},
      {"object snap", [](InputArgs& a) { a.history = 0x80; }, false, KvGePoint3d(4, 5, 0), true},
      {"object snap with alignment paths", withAlignment, false, KvGePoint3d(7, 8, 0), true},
      {"object snap with Shift held", [](InputArgs& a) { a.history = 0x80; }, true, KvGePoint3d(1, 2, 0), true},
      {"Shift held with Near already on", [](InputArgs& a) { a.history = 0x80; a.overrides = 0x200; }, true,
       KvGePoint3d(4, 5, 0), true},
      {"Shift held without a snap", [](InputArgs&) {}, true, KvGePoint3d(1, 2, 0), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    kvs::testing::deliverKeyboard(VK_SHIFT, row.shift, row.shift ? kvs::testing::kModShift : 0);
    InputArgs args;
    row.set(args);
    const EM_Entity heard = Heard(args);
    EXPECT_TRUE(heard.point.isEqualTo(row.point)) << heard.point.x << "," << heard.point.y << "," << heard.point.z;
    EXPECT_TRUE(heard.rawPoint.isEqualTo(KvGePoint3d(1, 2, 0)));
    EXPECT_EQ(heard.draftingAid, row.tracking);
    EXPECT_EQ(heard.kind, KvsEntityGeometry::kNull) << "no key-point path";
    EXPECT_TRUE(heard.id.isNull());
  }
  // The tracking flag follows each bit of 0x5B8 and no other.
  for (int bit = 0; bit < 15; ++bit) {
    SCOPED_TRACE(bit);
    InputArgs args;
    args.history = 1 << bit;
    EXPECT_EQ(Heard(args).draftingAid, ((1 << bit) & 0x5B8) != 0);
  }
}

TEST_F(GripInputPointTest, NothingHappensWhileIgnoredOrWithTwoSelectedGrips) {
  HearingGrip grip;
  AcDbGripData data(AcGePoint3d(), &grip);
  InputArgs ignored;
  ignored.history = 0x8000 | 0x80;
  Input(&data, ignored);
  AcDbGripData other;
  gSelectedGrips.Add(&data);
  gSelectedGrips.Add(&other);
  Input(&data, InputArgs());
  EXPECT_TRUE(grip.heard.empty());
  gSelectedGrips.Remove(&other);
  Input(&data, InputArgs());
  EXPECT_EQ(grip.heard.size(), 1u) << "one selected grip is fine";

  const std::size_t reports = m_monitor.texts().size();
  AcDbGripData bare;
  Input(&bare, InputArgs());
  Input(nullptr, InputArgs());
  EXPECT_EQ(m_monitor.texts().size(), reports + 2);
  EXPECT_TRUE(Logged("RETERRIF3 marco, expr: IsInvalidPtr(pThis) || IsInvalidPtr(pThis->appData()) "));
}

TEST_F(GripInputPointTest, AKeyPointPathGivesTheGeometryUnderThePoint) {
  // Model space: a line, a lightweight polyline (a line then an arc), and a block reference moved by
  // (10, 0, 0) showing a line of its block.
  const AcDbObjectId line = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0)));
  auto* polyline = new AcDbPolyline;
  polyline->addVertexAt(0, AcGePoint2d(0, 10));
  polyline->addVertexAt(1, AcGePoint2d(4, 10), 1.0);  // a half circle from (4, 10) to (8, 10)
  polyline->addVertexAt(2, AcGePoint2d(8, 10));
  const AcDbObjectId pline = Append(polyline);
  const AcDbObjectId block = AddBlock(u"B");
  const AcDbObjectId inner = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(0, 4, 0)), block);
  const AcDbObjectId reference = Append(new AcDbBlockReference(AcGePoint3d(10, 0, 0), block));

  struct Row {
    const char* name;
    AcDbObjectIdArray path;
    AcGePoint3d snapped;
    std::int32_t kind;
    std::optional<AcDbObjectId> id;  // the first work id's host id (none: null)
    AcDbObjectId topId;
    int chain;  // the complex id's length
    AcGePoint3d onGeometry;  // a point the geometry passes through, in the drawing
  };
  const Row rows[] = {
      {"a line", Path({line}), AcGePoint3d(2, 0, 0), KvsEntityGeometry::kLine, line, line, 1, AcGePoint3d(4, 0, 0)},
      {"a polyline's line segment", Path({pline}), AcGePoint3d(2, 10, 0), KvsEntityGeometry::kLine, pline, pline, 1,
       AcGePoint3d(4, 10, 0)},
      {"a polyline's arc segment", Path({pline}), AcGePoint3d(6, 8, 0), KvsEntityGeometry::kCircArc, pline, pline, 1,
       AcGePoint3d(8, 10, 0)},
      {"a line inside a block reference", Path({reference, inner}), AcGePoint3d(10, 2, 0), KvsEntityGeometry::kLine,
       std::nullopt, reference, 2, AcGePoint3d(10, 4, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InputArgs args;
    args.history = 0x80;
    args.osnapped = row.snapped;
    args.keyPaths.append(row.path);
    const EM_Entity heard = Heard(args);
    EXPECT_EQ(heard.kind, row.kind);
    EXPECT_EQ(heard.geometry.geometryType(), row.kind);
    if (const KvGeCurve3d* curve = heard.geometry.asCurve()) {
      const KvGePoint3d on = curve->evalPoint(curve->paramOf(AsKvGe(row.onGeometry)));
      EXPECT_LT(on.distanceTo(AsKvGe(row.onGeometry)), 1e-6) << "the geometry in the drawing's coordinates";
    } else {
      ADD_FAILURE() << "no curve";
    }
    EXPECT_EQ(heard.id, row.id ? Work(*row.id) : kvsWorkID());
    EXPECT_EQ(heard.topId, Work(row.topId));
    EXPECT_EQ(heard.reference.m_complexId.length(), row.chain);
    EXPECT_EQ(heard.reference.m_complexId.at(0), Work(row.path[0]));
    EXPECT_TRUE(heard.reference.m_point.isEqualTo(AsKvGe(row.snapped)));
    EXPECT_EQ(heard.reference.m_kind, 2);
  }

  // A path without a snap gives no geometry.
  InputArgs plain;
  plain.keyPaths.append(Path({line}));
  EXPECT_EQ(Heard(plain).kind, KvsEntityGeometry::kNull);
}


// Ids of other paths: a dimension stands for the line it shows, a 2D-polyline vertex for its polyline, a
// platform entity gives the item of its list nearest to the point, and a path through an entity that
// is not a user entity (a reference to a "_" block) has no complex id.
TEST_F(GripInputPointTest, DimensionsVerticesPlatformEntitiesAndHiddenBlocks) {
  kvsDbObject::rxInit();
  const AcDbObjectId shown = AddBlock(u"DimShown");
  const AcDbObjectId dimLine = Append(new AcDbLine(AcGePoint3d(0, 20, 0), AcGePoint3d(6, 20, 0)), shown);
  const AcDbObjectId dimension = Append(new AcDbRotatedDimension);
  const AcDbObjectId polyline =
      Append(new AcDb2dPolyline(AcDb::k2dSimplePoly, {AcGePoint3d(0, 30, 0), AcGePoint3d(10, 30, 0)}));
  AcDbObjectId vertex;
  {
    AcAxDocLock lock(m_db);  // the first walk over the vertices adds them to the drawing
    AcDbEntity* entity = nullptr;
    ASSERT_EQ(acdbOpenObject(entity, polyline, AcDb::kForRead), Acad::eOk);
    AcDbObjectIterator* vertices = AcDb2dPolyline::cast(entity)->vertexIterator();
    vertices->start();
    vertex = vertices->objectId();
    delete vertices;
    entity->close();
  }
  ASSERT_FALSE(vertex.isNull());
  MObjPtr<kvs::testing::gate::GripNotedEntity> platform = kvs::testing::gate::NewGripPlatform();
  kvs::testing::TestShape* shape = kvs::testing::gate::GripShape(static_cast<IKvDbObject*>(platform.p));
  shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 50, 0), KvGePoint3d(10, 50, 0))));
  shape->covering().Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 40, 0), KvGePoint3d(10, 40, 0))));
  const AcDbObjectId carrier = kvs::testing::gate::AppendCarrier(m_db, platform.p);
  // The platform object registered under the carrier's work id, as the object manager finds it.
  platform->m_ID = Work(carrier);
  ASSERT_EQ(gpKvObjManager->RegisterObject(static_cast<IKvObject*>(static_cast<IKvDbObject*>(platform.p))), S_OK);
  const AcDbObjectId hiddenBlock = AddBlock(u"_Hidden");
  const AcDbObjectId hiddenLine = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)), hiddenBlock);
  const AcDbObjectId hiddenReference = Append(new AcDbBlockReference(AcGePoint3d(0, 60, 0), hiddenBlock));

  struct Row {
    const char* name;
    AcDbObjectIdArray path;
    AcGePoint3d snapped;
    std::int32_t kind;
    std::optional<AcDbObjectId> id;  // the first work id's host id (none: null)
    AcDbObjectId topId;
    bool complex;                // the complex id is there
    std::optional<AcGePoint3d> onGeometry;  // a point the geometry passes through, in the drawing
  };
  const Row rows[] = {
      {"a dimension's line", Path({dimension, dimLine}), AcGePoint3d(3, 20, 0), KvsEntityGeometry::kLine, dimension,
       dimension, true, AcGePoint3d(6, 20, 0)},
      // The 2D polyline is no simple curve and has no platform object: no geometry, but its ids.
      {"a 2D-polyline vertex", Path({vertex}), AcGePoint3d(0, 30, 0), KvsEntityGeometry::kNull, polyline, polyline,
       true, std::nullopt},
      {"a platform entity: the nearer item", Path({carrier}), AcGePoint3d(4, 41, 0), KvsEntityGeometry::kLine, carrier,
       carrier, true, AcGePoint3d(10, 40, 0)},
      {"a reference to a \"_\" block", Path({hiddenReference, hiddenLine}), AcGePoint3d(0.5, 60, 0),
       KvsEntityGeometry::kLine, std::nullopt, hiddenReference, false, AcGePoint3d(1, 60, 0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    InputArgs args;
    args.history = 0x80;
    args.osnapped = row.snapped;
    args.keyPaths.append(row.path);
    const EM_Entity heard = Heard(args);
    EXPECT_EQ(heard.kind, row.kind);
    if (row.onGeometry) {
      const KvGeCurve3d* curve = heard.geometry.asCurve();
      ASSERT_NE(curve, nullptr);
      const KvGePoint3d on = curve->evalPoint(curve->paramOf(AsKvGe(*row.onGeometry)));
      EXPECT_LT(on.distanceTo(AsKvGe(*row.onGeometry)), 1e-6) << "the geometry in the drawing's coordinates";
    }
    EXPECT_EQ(heard.id, row.id ? Work(*row.id) : kvsWorkID());
    EXPECT_EQ(heard.topId, Work(row.topId));
    EXPECT_EQ(heard.reference.m_complexId.isNull(), !row.complex);
    if (row.complex) {
      EXPECT_EQ(heard.reference.m_complexId.length(), row.path.length());
      EXPECT_EQ(heard.reference.m_complexId.at(0), Work(row.path[0]));
    }
    EXPECT_TRUE(heard.reference.m_viewportId.isNull()) << "model space";
  }
  gpKvObjManager->UnregisterObject(Work(carrier));
}

// In paper space the viewport under the raw point gives the reference its id, and a path that starts
// in paper space is carried by the viewport's model-to-paper matrix; a path of model space is not.
class GripInputPointPaperTest : public GripInputPointTest {
 protected:
  void SetUp() override {
    GripInputPointTest::SetUp();
    ASSERT_EQ(m_db->setTilemode(false), Acad::eOk);
    SetViewportVariable(1);
    // 20 x 20 around (50, 50) showing a view 20 high around the origin: model (x, y) lies at paper
    // (x + 50, y + 50).
    auto* viewport = new AcDbViewport;
    viewport->setWidth(20);
    viewport->setHeight(20);
    viewport->setCenterPoint(AcGePoint3d(50, 50, 0));
    viewport->setViewCenter(AcGePoint2d(0, 0));
    viewport->setViewHeight(20);
    viewport->kvsSetNumber(2);
    m_viewport = Append(viewport, m_db->paperSpaceId());
  }
  void TearDown() override {
    SetViewportVariable(2);
    GripInputPointTest::TearDown();
  }
  static void SetViewportVariable(int number) {
    resbuf value{};
    value.restype = RTSHORT;
    value.resval.rint = static_cast<Adesk::Int16>(number);
    ASSERT_EQ(acedSetVar(u"CVPORT", &value), RTNORM);
  }
  AcDbObjectId m_viewport;
};

TEST_F(GripInputPointPaperTest, TheViewportGivesItsIdAndCarriesPathsOfPaperSpace) {
  const AcDbObjectId paperLine = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0)), m_db->paperSpaceId());
  const AcDbObjectId modelLine = Append(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0)));
  struct Row {
    const char* name;
    AcDbObjectId line;
    AcGePoint3d raw;
    bool paperSpaceActive;
    bool viewport;  // the reference names the viewport
    AcGePoint3d start, end;
    bool crossed;   // the first work id is null and the key id is the path's first
  };
  const Row rows[] = {
      {"a line of paper space under the viewport", paperLine, AcGePoint3d(45, 45, 0), true, true,
       AcGePoint3d(50, 50, 0), AcGePoint3d(54, 50, 0), true},
      {"a line of model space under the viewport", modelLine, AcGePoint3d(45, 45, 0), true, true,
       AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), false},
      {"outside the viewport: no viewport, no matrix", paperLine, AcGePoint3d(100, 100, 0), true, false,
       AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), false},
      {"a floating viewport current: paper space not active", paperLine, AcGePoint3d(45, 45, 0), false, false,
       AcGePoint3d(0, 0, 0), AcGePoint3d(4, 0, 0), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetViewportVariable(row.paperSpaceActive ? 1 : 2);
    InputArgs args;
    args.history = 0x80;
    args.raw = row.raw;
    args.osnapped = AcGePoint3d(2, 0, 0);
    args.keyPaths.append(Path({row.line}));
    const EM_Entity heard = Heard(args);
    ASSERT_EQ(heard.kind, KvsEntityGeometry::kLine);
    EXPECT_LT(heard.geometry.line().startPoint().distanceTo(AsKvGe(row.start)), 1e-9);
    EXPECT_LT(heard.geometry.line().endPoint().distanceTo(AsKvGe(row.end)), 1e-9);
    EXPECT_EQ(heard.reference.m_viewportId, row.viewport ? Work(m_viewport) : kvsWorkID());
    EXPECT_EQ(heard.id, row.crossed ? kvsWorkID() : Work(row.line));
    EXPECT_EQ(heard.topId, Work(row.line));
    EXPECT_EQ(heard.reference.m_complexId.at(0), Work(row.line));
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
