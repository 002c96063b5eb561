// The carrier's edges: the numbering the renderer draws and the sub-entity protocol finds
// again, explode, intersections and the search for the mix-in of a host object.
#include "EntCvt/CEntCvt.h"
#include "EventsCaller/CEventsCaller.h"
#include "KVSEntity/CKVSEntity2.h"
#include "KVSEntity/EntityGeometryHooks.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "KVSEntity/KvEdgeWalk.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "kvsBaseObject/kvsDbObject3dSolid.h"
#include "Pseudo/PseudoPrimitives.h"
#include "kvsBaseObject/ObjectConstructors.h"

#include <CKvDbEntity.h>
#include <KvsHostBridge.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbXline.h>
#include <Host/AcGePlane.h>
#include <KvTyp/KvTyp.h>
#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DrawersBuilt.h"
#include "GateHostFixture.h"
#include "KvDbEntityFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::GiRecorder;

constexpr Adesk::GsMarker kFirst = KVS_FIRST_GS_MARKER;

std::string Num(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", std::fabs(value) < 1e-9 ? 0.0 : value);
  return text;
}
std::string Point(const AcGePoint3d& p) { return Num(p.x) + "," + Num(p.y) + "," + Num(p.z); }
std::string Vector(const AcGeVector3d& v) { return Num(v.x) + "," + Num(v.y) + "," + Num(v.z); }

// A host curve in words: its class and defining values.
std::string Describe(const AcDbEntity* entity) {
  if (!entity) return "null";
  if (const auto* line = AcDbLine::cast(entity)) return "line " + Point(line->startPoint()) + " " + Point(line->endPoint());
  if (const auto* arc = AcDbArc::cast(entity))
    return "arc " + Point(arc->center()) + " " + Num(arc->radius()) + " " + Num(arc->startAngle()) + " " +
           Num(arc->endAngle());
  if (const auto* circle = AcDbCircle::cast(entity)) return "circle " + Point(circle->center()) + " " + Num(circle->radius());
  if (const auto* xline = AcDbXline::cast(entity)) return "xline " + Point(xline->basePoint()) + " " + Vector(xline->unitDir());
  if (const auto* ray = AcDbRay::cast(entity)) return "ray " + Point(ray->basePoint()) + " " + Vector(ray->unitDir());
  if (AcDbPolyline::cast(entity)) return "polyline";
  return "other";
}

KvsEntityGeometry Line(double x0, double y0, double x1, double y1) {
  return KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(x0, y0, 0), KvGePoint3d(x1, y1, 0)));
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

KvsEntityGeometry Arc(double cx, double cy, double radius, double start, double end) {
  return KvsEntityGeometry(
      KvGeCircArc3d(KvGePoint3d(cx, cy, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), radius, start, end));
}

// A polyline through the points; width and closed as given.
KvsEntityGeometry Polyline(std::initializer_list<std::pair<double, double>> points, double width = 0.0,
                           bool closed = false) {
  kvsPline3d polyline;
  for (const auto& [x, y] : points) polyline.addVertex(KvGePoint3d(x, y, 0));
  polyline.setConstantWidth(width);
  polyline.setClosed(closed);
  return KvsEntityGeometry(polyline);
}

KvGeMatrix3d Moved(double x, double y) {
  KvGeMatrix3d matrix;
  matrix.setToTranslation(KvGeVector3d(x, y, 0));
  return matrix;
}

// The custom entity as the host drives it: drawing, sub-entities and intersections go to the mix-in.
// Its world drawing hands the sink's list to drawEntityGeometry as world drawing does (the sink's
// transform pushed, markers asked for, the sink's style code, the element table, the hatch cache).
class TestCarrier : public kvsDbObject {
 protected:
  Adesk::Boolean subWorldDraw(AcGiWorldDraw* draw) override {
    IKvEntity* sink = m_pDbObject.p ? m_pDbObject->m_pSink.p : nullptr;
    if (!sink) return true;
    KvGeMatrix3d transform;
    sink->getMatrix(transform);
    draw->geometry().pushModelTransform(kv2ac(transform));
    drawEntityGeometry(draw, sink->covering(), KVS_DRAW_GS_MARKERS, sink->styleNumber(), &elementTable(),
                       &m_pHatchCache, this, database(), nullptr, 1.0);
    draw->geometry().popModelTransform();
    return true;
  }
  AcDbEntity* subSubentPtr(const AcDbFullSubentPath& path) const override { return CKVSEntity2::subentPtr(path); }
  Acad::ErrorStatus subGetSubentPathsAtGsMarker(AcDb::SubentType type, Adesk::GsMarker marker,
                                                const AcGePoint3d& pick, const AcGeMatrix3d& view, int& count,
                                                AcDbFullSubentPath*& paths, int inserts,
                                                AcDbObjectId* stack) const override {
    return CKVSEntity2::getSubentPathsAtGsMarker(type, marker, pick, view, count, paths, inserts, stack);
  }
  Acad::ErrorStatus subGetGsMarkersAtSubentPath(const AcDbFullSubentPath& path,
                                                AcArray<Adesk::GsMarker>& markers) const override {
    return CKVSEntity2::getGsMarkersAtSubentPath(path, markers);
  }
  Acad::ErrorStatus subIntersectWith(const AcDbEntity* other, AcDb::Intersect type, AcGePoint3dArray& points,
                                     Adesk::GsMarker thisMarker, Adesk::GsMarker otherMarker) const override {
    return CKVSEntity2::intersectWith(this, other, type, nullptr, points, thisMarker, otherMarker);
  }
};

// A line whose sub-entity paths the host refuses, so an intersection takes it whole.
class PathlessLine : public AcDbLine {
 protected:
  Acad::ErrorStatus subGetSubentPathsAtGsMarker(AcDb::SubentType, Adesk::GsMarker, const AcGePoint3d&,
                                                const AcGeMatrix3d&, int&, AcDbFullSubentPath*&, int,
                                                AcDbObjectId*) const override {
    return Acad::eNotApplicable;
  }
};

class CarrierEdgesTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
  }
  void TearDown() override {
    SetDrawAllElementsHook(nullptr);
    gEventsCaller.m_strCommand = u"";
    m_objects.clear();
    GateHostTest::TearDown();
  }

  // A platform entity (the gate's CKvDbEntity with a TestShape) with the list and the transform.
  CKvDbEntity* NewObject(const std::vector<KvsEntityGeometry>& list, const KvGeMatrix3d& transform) {
    MObjPtr<CKvDbEntity> object(new CKvDbEntity);
    IKvObject* sink = nullptr;
    EXPECT_EQ(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(object.p), &sink), S_OK);
    kvs::testing::TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object.p));
    for (const KvsEntityGeometry& item : list) shape->covering().Add(item);
    shape->placement = transform;
    m_objects.push_back(object);
    return object.p;
  }
  // A resident carrier of a new platform entity, closed.
  AcDbObjectId AddCarrier(const std::vector<KvsEntityGeometry>& list, const KvGeMatrix3d& transform = KvGeMatrix3d()) {
    auto* carrier = new TestCarrier;
    carrier->setDbObject(static_cast<IKvDbObject*>(NewObject(list, transform)));
    AcDbObjectId id;
    EXPECT_EQ(m_db->addAcDbObject(id, carrier), Acad::eOk);
    carrier->close();
    return id;
  }
  // The markers the renderer gave the carrier's primitives in a regeneration (0s left out).
  static std::vector<Adesk::GsMarker> DrawnMarkers(const AcDbObjectId& id) {
    GiRecorder& recorder = kvs::testing::host::giRecorder();
    recorder.clear();
    EXPECT_EQ(kvs::testing::host::regen(id), Acad::eOk);
    EXPECT_TRUE(recorder.transformsBalanced());
    std::vector<Adesk::GsMarker> markers;
    for (Adesk::GsMarker marker : recorder.markers())
      if (marker) markers.push_back(marker);
    return markers;
  }
  // The host entity the carrier's sub-entity protocol gives for the marker, in words.
  static std::string Picked(const AcDbObjectId& id, Adesk::GsMarker marker) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) return "not open";
    std::unique_ptr<AcDbEntity> piece(entity->subentPtr(AcDbFullSubentPath(id, AcDb::kEdgeSubentType, marker)));
    entity->close();
    return Describe(piece.get());
  }

  std::vector<MObjPtr<CKvDbEntity>> m_objects;
};

// Every marker drawn names its item, or its polyline segment, moved by the sink's transform; items
// without a kind of edge (a point) are drawn unmarked, and the walk's numbers run on past them.
TEST_F(CarrierEdgesTest, EveryDrawnMarkerGivesBackItsItem) {
  if (!kvs::testing::gate::CurveDrawersBuilt()) GTEST_SKIP() << "needs the curve and polyline drawers";
  const AcDbObjectId id = AddCarrier({KvsEntityGeometry(KvGePoint3d(1, 1, 0)), Line(0, 0, 10, 0),
                                      Arc(0, 0, 5, 0, 1.5707963267948966), Polyline({{0, 0}, {10, 0}, {10, 10}}),
                                      KvsEntityGeometry(KvGeLine3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 1, 0))),
                                      KvsEntityGeometry(KvGeRay3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 2, 0)))},
                                     Moved(100, 0));
  const std::vector<std::string> expected = {"line 100,0,0 110,0,0",  "arc 100,0,0 5 0 1.5708",
                                             "line 100,0,0 110,0,0",  "line 110,0,0 110,10,0",
                                             "xline 100,0,0 0.707107,0.707107,0", "ray 100,0,0 0,1,0"};
  const std::vector<Adesk::GsMarker> markers = DrawnMarkers(id);
  ASSERT_EQ(markers.size(), expected.size());
  for (std::size_t i = 0; i < markers.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(markers[i], kFirst + Adesk::GsMarker(i));
    EXPECT_EQ(Picked(id, markers[i]), expected[i]);
  }
  EXPECT_EQ(kvs::testing::host::giRecorder().primitives("polyline").front()->args.rfind("1 ", 0), 0u)
      << "the point is a one-point polyline";
  EXPECT_EQ(Picked(id, kFirst + 6), "null") << "past the last edge";
  EXPECT_EQ(Picked(id, kFirst - 1), "null") << "below the first marker";
}

// Wide polylines are numbered as cleaned: without repeated vertices (a closing segment of no length keeps
// its number and draws nothing to pick); one with an elliptical segment, or fewer than two vertices left,
// has no numbers and draws nothing. A thin polyline is numbered as it stands.
TEST_F(CarrierEdgesTest, WidePolylinesAreNumberedAsCleaned) {
  if (!kvs::testing::gate::CurveDrawersBuilt()) GTEST_SKIP() << "needs the curve and polyline drawers";
  kvsPline3d elliptical;
  elliptical.addVertex(KvGePoint3d(0, 0, 0));
  elliptical.appendSegment(KvGeEllipArc3d(KvGePoint3d(5, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 5, 2,
                                          3.141592653589793, 6.283185307179586));
  elliptical.setConstantWidth(1.0);
  struct Case {
    const char* name;
    KvsEntityGeometry polyline;
    std::vector<std::string> edges;  // what each marker gives back, in marker order
  };
  const std::vector<Case> cases = {
      {"wide, repeated vertex", Polyline({{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 1.0),
       {"line 0,0,0 10,0,0", "line 10,0,0 10,10,0"}},
      {"wide, closed, last is first", Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 1.0, true),
       {"line 0,0,0 10,0,0", "line 10,0,0 10,10,0", "line 10,10,0 0,0,0"}},
      {"wide, open, ends meet", Polyline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 1.0),
       {"line 0,0,0 10,0,0", "line 10,0,0 10,10,0", "line 10,10,0 0,0,0"}},
      {"thin, repeated vertex", Polyline({{0, 0}, {10, 0}, {10, 0}, {10, 10}}),
       {"line 0,0,0 10,0,0", "line 10,0,0 10,0,0", "line 10,0,0 10,10,0"}},
      {"wide, elliptical segment", KvsEntityGeometry(elliptical), {}},
      {"wide, one vertex left", Polyline({{3, 3}, {3, 3}}, 1.0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId id = AddCarrier({c.polyline, Line(0, 5, 1, 5)});
    const std::vector<Adesk::GsMarker> markers = DrawnMarkers(id);
    ASSERT_EQ(markers.size(), c.edges.size() + 1) << "the line after the polyline is numbered too";
    for (std::size_t i = 0; i < c.edges.size(); ++i) EXPECT_EQ(Picked(id, markers[i]), c.edges[i]);
    EXPECT_EQ(Picked(id, markers.back()), "line 0,5,0 1,5,0");
    if (c.edges.empty())
      EXPECT_EQ(kvs::testing::host::giRecorder().primitives().size(), 1u) << "a polyline without numbers draws nothing";
    else
      EXPECT_GE(kvs::testing::host::giRecorder().primitives().size(), markers.size());
  }
}

// An item the element table hides is neither drawn nor numbered; with the draw-all flag it is drawn,
// numbered and found again.
TEST_F(CarrierEdgesTest, HiddenItemsAreSkippedUnlessEverythingIsDrawn) {
  KvsEntityGeometry hidden = Line(0, 5, 10, 5);
  hidden.setIProperty(kGEP_PartKey, 7);
  KvsEntityGeometry shown = Line(0, 9, 10, 9);
  shown.setIProperty(kGEP_PartKey, 8);
  const AcDbObjectId id = AddCarrier({hidden, Line(0, 0, 10, 0), shown});
  KvsArray<KvElementOverride> table;
  KvElementOverride record;
  record.key = 7;
  record.visible = 0;
  table.Add(record);
  record.key = 8;
  record.visible = 1;
  table.Add(record);
  m_objects.back()->setElementTable(table);

  EXPECT_EQ(DrawnMarkers(id), (std::vector<Adesk::GsMarker>{kFirst, kFirst + 1}));
  EXPECT_EQ(kvs::testing::host::giRecorder().primitives("polyline").size(), 2u) << "the hidden line is not drawn";
  EXPECT_EQ(Picked(id, kFirst), "line 0,0,0 10,0,0");
  EXPECT_EQ(Picked(id, kFirst + 1), "line 0,9,0 10,9,0");

  SetDrawAllElementsHook([] { return true; });
  EXPECT_EQ(DrawnMarkers(id), (std::vector<Adesk::GsMarker>{kFirst, kFirst + 1, kFirst + 2}));
  EXPECT_EQ(Picked(id, kFirst), "line 0,5,0 10,5,0");
  EXPECT_EQ(Picked(id, kFirst + 2), "line 0,9,0 10,9,0");
}

// The path protocol: only edges; markers below the first name none; a marker's path names this entity.
TEST_F(CarrierEdgesTest, PathsAndMarkersOfEdges) {
  const AcDbObjectId id = AddCarrier({Line(0, 0, 1, 0)});
  AcDbEntity* entity = nullptr;
  ASSERT_EQ(acdbOpenObject(entity, id, AcDb::kForRead), Acad::eOk);
  struct Case {
    AcDb::SubentType type;
    Adesk::GsMarker marker;
    Acad::ErrorStatus status;
  };
  for (const Case& c : {Case{AcDb::kEdgeSubentType, kFirst, Acad::eOk}, Case{AcDb::kEdgeSubentType, kFirst - 1, Acad::eOk},
                        Case{AcDb::kEdgeSubentType, kFirst - 2, Acad::eInvalidInput},
                        Case{AcDb::kFaceSubentType, kFirst, Acad::eWrongSubentityType}}) {
    SCOPED_TRACE(c.marker);
    int count = -1;
    AcDbFullSubentPath* paths = nullptr;
    EXPECT_EQ(entity->getSubentPathsAtGsMarker(c.type, c.marker, AcGePoint3d(), AcGeMatrix3d(), count, paths), c.status);
    if (c.status != Acad::eOk) {
      EXPECT_EQ(count, 0);
      EXPECT_EQ(paths, nullptr);
      continue;
    }
    ASSERT_EQ(count, 1);
    EXPECT_EQ(paths[0], AcDbFullSubentPath(id, AcDb::kEdgeSubentType, c.marker));
    AcArray<Adesk::GsMarker> markers;
    markers.append(7);
    EXPECT_EQ(entity->getGsMarkersAtSubentPath(paths[0], markers), Acad::eOk);
    EXPECT_EQ(markers.length(), 2);
    EXPECT_EQ(markers[1], c.marker);
    delete[] paths;
  }
  AcArray<Adesk::GsMarker> markers;
  EXPECT_EQ(entity->getGsMarkersAtSubentPath(AcDbFullSubentPath(id, AcDb::kFaceSubentType, kFirst), markers),
            Acad::eWrongSubentityType);
  EXPECT_EQ(markers.length(), 0);
  entity->close();
}

// Intersections take this carrier's pieces by its marker (the edge, or every curve of its list below
// 1), the other entity's likewise, or a foreign entity's edge at its marker (the entity itself when it
// has no paths); two carriers without markers meet nowhere unless the object manager is in curve
// mode. The points are appended; every piece made is deleted (the host heap check).
TEST_F(CarrierEdgesTest, IntersectionsTakeThePiecesTheMarkersName) {
  // Two lines: a horizontal one through the origin and a vertical one at x = 20.
  const AcDbObjectId carrier = AddCarrier({Line(0, 0, 10, 0), Line(20, -5, 20, 5)});
  // A vertical line at x = 5 and a horizontal one at y = 3 (moved by its transform from y = 0).
  const AcDbObjectId crossing = AddCarrier({Line(5, -5, 5, 5), Line(15, -3, 25, -3)}, Moved(0, 3));
  auto* polyline = new AcDbPolyline;
  polyline->addVertexAt(0, AcGePoint2d(2, -1));
  polyline->addVertexAt(1, AcGePoint2d(2, 1));
  polyline->addVertexAt(2, AcGePoint2d(8, 1));
  polyline->addVertexAt(3, AcGePoint2d(8, -1));
  AcDbObjectId foreignPolyline;
  ASSERT_EQ(m_db->addAcDbObject(foreignPolyline, polyline), Acad::eOk);
  polyline->close();
  auto* pathless = new PathlessLine;
  pathless->setStartPoint(AcGePoint3d(7, -2, 0));
  pathless->setEndPoint(AcGePoint3d(7, 2, 0));
  AcDbObjectId foreignLine;
  ASSERT_EQ(m_db->addAcDbObject(foreignLine, pathless), Acad::eOk);
  pathless->close();

  struct Case {
    const char* name;
    AcDbObjectId other;
    Adesk::GsMarker thisMarker, otherMarker;
    DWORD mode;
    std::vector<std::string> points;  // after the one the list held before
  };
  const std::vector<Case> cases = {
      {"carriers without markers", crossing, 0, 0, 0, {}},
      {"carriers without markers, curve mode", crossing, 0, 0, 512, {"5,0,0"}},
      {"this edge, other's whole list", crossing, kFirst, 0, 0, {}},
      {"both edges", crossing, kFirst, kFirst, 0, {"5,0,0"}},
      {"the other edge of each", crossing, kFirst + 1, kFirst + 1, 0, {"20,0,0"}},
      {"this whole list (marker below 1), other's edge", crossing, -1, kFirst + 1, 0, {"20,0,0"}},
      {"foreign polyline, its second segment", foreignPolyline, kFirst, 2, 0, {}},
      {"foreign polyline, its first segment", foreignPolyline, kFirst, 1, 0, {"2,0,0"}},
      {"foreign polyline, this whole list", foreignPolyline, -1, 3, 0, {"8,0,0"}},
      {"foreign polyline, this without marker", foreignPolyline, 0, 3, 0, {}},
      {"foreign line without paths", foreignLine, kFirst, 5, 0, {"7,0,0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DWORD mode = gpKvObjManager->SetMode(c.mode);
    AcDbEntity* self = nullptr;
    AcDbEntity* other = nullptr;
    ASSERT_EQ(acdbOpenObject(self, carrier, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(other, c.other, AcDb::kForRead), Acad::eOk);
    AcGePoint3dArray points;
    points.append(AcGePoint3d(-1, -1, -1));
    EXPECT_EQ(self->intersectWith(other, AcDb::kOnBothOperands, points, c.thisMarker, c.otherMarker), Acad::eOk);
    std::vector<std::string> found;
    for (int i = 1; i < points.length(); ++i) found.push_back(Point(points[i]));
    EXPECT_EQ(found, c.points);
    EXPECT_EQ(Point(points[0]), "-1,-1,-1") << "the caller's points stay";
    other->close();
    self->close();
    gpKvObjManager->SetMode(mode);
  }
}

// The intersection type names this entity and the other from this entity's side: extending this one
// reaches a line that a short edge of this one does not.
TEST_F(CarrierEdgesTest, ExtendingThisExtendsTheCarriersPiece) {
  const AcDbObjectId carrier = AddCarrier({Line(0, 0, 1, 0)});
  auto* line = new AcDbLine(AcGePoint3d(5, -1, 0), AcGePoint3d(5, 1, 0));
  AcDbObjectId other;
  ASSERT_EQ(m_db->addAcDbObject(other, line), Acad::eOk);
  line->close();
  for (const auto& [type, count] : {std::pair{AcDb::kOnBothOperands, 0}, std::pair{AcDb::kExtendThis, 1},
                                    std::pair{AcDb::kExtendArg, 0}, std::pair{AcDb::kExtendBoth, 1}}) {
    SCOPED_TRACE(type);
    AcDbEntity* self = nullptr;
    AcDbEntity* target = nullptr;
    ASSERT_EQ(acdbOpenObject(self, carrier, AcDb::kForRead), Acad::eOk);
    ASSERT_EQ(acdbOpenObject(target, other, AcDb::kForRead), Acad::eOk);
    AcGePoint3dArray points;
    EXPECT_EQ(self->intersectWith(target, type, points, kFirst, 0), Acad::eOk);
    EXPECT_EQ(points.length(), count);
    target->close();
    self->close();
  }
}

// Without the other entity: 20; without a platform object or sink: no points.
TEST_F(CarrierEdgesTest, IntersectionsWithoutTheirOperands) {
  const AcDbObjectId carrier = AddCarrier({Line(0, 0, 10, 0)});
  AcDbEntity* self = nullptr;
  ASSERT_EQ(acdbOpenObject(self, carrier, AcDb::kForRead), Acad::eOk);
  AcGePoint3dArray points;
  CKVSEntity2* part = GetKVSEntity2(self);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->intersectWith(self, nullptr, AcDb::kOnBothOperands, nullptr, points, kFirst, kFirst),
            Acad::eNullEntityPointer);
  TestCarrier empty;
  EXPECT_EQ(empty.CKVSEntity2::intersectWith(&empty, self, AcDb::kOnBothOperands, nullptr, points, kFirst, 0),
            Acad::eOk);
  EXPECT_EQ(points.length(), 0);
  self->close();
}

// Explode: the mask outlines first, then the list's entities moved by the sink's transform. A
// pseudo-primitive's linetype numbers outside 1-9 and 101-109 count as 0 for the conversion (the
// entity's own linetype) and are back after it; a carrier's stay. While a hatch command runs, an entity
// transparent for hatch boundaries gives nothing from its list.
TEST_F(CarrierEdgesTest, ExplodeGivesOutlinesThenTheList) {
  CKvDbEntity* object = NewObject({Line(0, 0, 10, 0), Arc(0, 0, 5, 0, 1.5707963267948966)}, Moved(0, 7));
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object));
  shape->m_coveringItems.Add(Polyline({{0, 0}, {1, 0}, {1, 1}}, 0.0, true));
  TestCarrier carrier;
  carrier.setDbObject(static_cast<IKvDbObject*>(object));
  const auto exploded = [&](const AcDbEntity* source) {
    AcDbVoidPtrArray set;
    EXPECT_EQ(GetKVSEntity2(source)->explode(set, source), S_OK);
    std::vector<std::string> made;
    for (int i = 0; i < set.length(); ++i) {
      std::unique_ptr<AcDbEntity> entity(static_cast<AcDbEntity*>(set[i]));
      made.push_back(Describe(entity.get()));
    }
    return made;
  };
  EXPECT_EQ(exploded(&carrier), (std::vector<std::string>{"line 0,7,0 10,7,0", "arc 0,7,0 5 0 1.5708"}));
  shape->m_cdFlags = KVS_CD_MASK_OUTLINES;
  EXPECT_EQ(exploded(&carrier), (std::vector<std::string>{"polyline", "line 0,7,0 10,7,0", "arc 0,7,0 5 0 1.5708"}));
  shape->m_cdFlags = 0;

  // The same object in a kvsDbObject, transparent for hatch boundaries: nothing from its list while
  // "hatchedit" runs, the list again when its object is opaque or the command has ended.
  kvsDbObject custom;
  custom.setDbObject(static_cast<IKvDbObject*>(object));
  auto* base = dynamic_cast<CDbObjectPrototype*>(static_cast<IKvDbObject*>(object));
  ASSERT_NE(base, nullptr);
  base->m_transparentForHatchBoundary = true;
  gEventsCaller.m_strCommand = u"hatchedit";
  EXPECT_TRUE(exploded(&custom).empty());
  base->m_transparentForHatchBoundary = false;
  EXPECT_EQ(exploded(&custom).size(), 2u);
  base->m_transparentForHatchBoundary = true;
  gEventsCaller.m_strCommand = u"";
  EXPECT_EQ(exploded(&custom).size(), 2u);

  TestCarrier bare;
  AcDbVoidPtrArray set;
  EXPECT_EQ(bare.CKVSEntity2::explode(set, &bare), E_FAIL);
  EXPECT_EQ(set.length(), 0);
}

// A sink that explodes into platform objects gives one host entity per object, in order, each carrying
// its object; the list is not converted then.
TEST_F(CarrierEdgesTest, ExplodeIntoPlatformObjectsGivesOneEntityEach) {
  CKvDbEntity* object = NewObject({Line(0, 0, 10, 0)}, KvGeMatrix3d());
  std::vector<IKvDbObject*> parts = {static_cast<IKvDbObject*>(NewObject({Line(0, 0, 1, 0)}, KvGeMatrix3d())),
                                     static_cast<IKvDbObject*>(NewObject({Line(0, 0, 2, 0)}, KvGeMatrix3d()))};
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object));
  for (IKvDbObject* part : parts) shape->explodeObjects.emplace_back(part);
  shape->explodeAnswer = S_OK;
  auto* carrier = new TestCarrier;
  carrier->setDbObject(static_cast<IKvDbObject*>(object));
  AcDbObjectId id;
  ASSERT_EQ(m_db->addAcDbObject(id, carrier), Acad::eOk);
  AcDbVoidPtrArray set;
  EXPECT_EQ(carrier->CKVSEntity2::explode(set, carrier), S_OK);
  carrier->close();
  ASSERT_EQ(set.length(), 2);
  for (int i = 0; i < set.length(); ++i) {
    std::unique_ptr<AcDbEntity> made(static_cast<AcDbEntity*>(set[i]));
    const CKVSEntity2* part = GetKVSEntity2(made.get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->dbObject(), parts[std::size_t(i)]);
  }
}

TEST_F(CarrierEdgesTest, PseudoPrimitivesExplodeWithTheirOwnLinetypeForUnknownNumbers) {
  const AcDbObjectId dashed =
      AddRecord(&AcDbDatabase::getLinetypeTable, new AcDbLinetypeTableRecord, u"KvTestDash");
  KvsEntityGeometry kept = Line(0, 0, 1, 0);
  kept.setLinetypeCode(105);
  KvsEntityGeometry unknown = Line(0, 0, 2, 0);
  unknown.setLinetypeCode(200);
  CKvDbEntity* object = NewObject({kept, unknown}, KvGeMatrix3d());
  kvs::testing::TestShape* shape = kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object));
  std::unique_ptr<AcDbEntity> pseudo(MakePseudoPrimitiveDefault(PseudoKind::Line));
  ASSERT_NE(pseudo, nullptr);
  TestCarrier carrier;
  for (AcDbEntity* source : {pseudo.get(), static_cast<AcDbEntity*>(&carrier)}) {
    const bool isPseudo = source == pseudo.get();
    SCOPED_TRACE(isPseudo ? "pseudo-primitive" : "carrier");
    CKVSEntity2* part = GetKVSEntity2(source);
    ASSERT_NE(part, nullptr);
    part->setDbObject(static_cast<IKvDbObject*>(object));
    source->setDatabaseDefaults(m_db);
    source->setLinetype(dashed);
    AcDbVoidPtrArray set;
    EXPECT_EQ(part->explode(set, source), S_OK);
    ASSERT_EQ(set.length(), 2);
    std::unique_ptr<AcDbEntity> first(static_cast<AcDbEntity*>(set[0]));
    std::unique_ptr<AcDbEntity> second(static_cast<AcDbEntity*>(set[1]));
    EXPECT_EQ(second->linetypeId() == dashed, isPseudo);
    EXPECT_EQ(shape->covering()[0].linetypeCode(), 105);
    EXPECT_EQ(shape->covering()[1].linetypeCode(), 200) << "put back";
    part->setDbObject(nullptr);
  }
  pseudo.reset();
  UnregisterPseudoClasses();
}

// The mix-in of a host object: a kvsDbObject (also of a class bound at run time), each pseudo-primitive,
// the module solid;
// none for a plain line and for null.
TEST_F(CarrierEdgesTest, TheMixInOfAHostObject) {
  const AcRxPseudoConstructor slot = ConstructorSlot(72);
  ASSERT_NE(slot, nullptr);
  AcRxClass* bound = newAcRxClass(u"kvsDbObjectBound72", u"kvsDbObject", 0, slot);
  BindConstructorSlot(slot, bound, kvs::testing::CLSID_TestShape);
  acrxBuildClassHierarchy();
  std::vector<std::unique_ptr<AcDbEntity>> carriers;
  carriers.emplace_back(new kvsDbObject);
  carriers.emplace_back(static_cast<AcDbEntity*>(bound->create()));
  for (int kind = 0; kind <= static_cast<int>(PseudoKind::Hatch); ++kind)
    carriers.emplace_back(MakePseudoPrimitiveDefault(static_cast<PseudoKind>(kind)));
  kvsDbObject3dSolid::rxInit();
  carriers.emplace_back(new kvsDbObject3dSolid);
  for (std::size_t i = 0; i < carriers.size(); ++i) {
    const auto& carrier = carriers[i];
    SCOPED_TRACE(i);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(GetKVSEntity2(carrier.get()), dynamic_cast<CKVSEntity2*>(carrier.get()));
    EXPECT_NE(GetKVSEntity2(carrier.get()), nullptr);
  }
  EXPECT_EQ(carriers[1]->isA(), bound);
  AcDbLine line;
  EXPECT_EQ(GetKVSEntity2(&line), nullptr);
  EXPECT_EQ(GetKVSEntity2(nullptr), nullptr);
  carriers.clear();
  UnregisterDatabaseClasses();
  UnregisterPseudoClasses();
}

}  // namespace KVS_UNITY_ID
}  // namespace
