// The solid and the three polylines: corners, vertices with their widths and identifiers, the heavy
// polylines' vertex objects (append, iteration, erasure, opens), and the drawing round trip.
#include "HostTestObjects.h"

#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AppendOpen;

// The vertex ids and positions a polyline's iterator gives (a vertex not resident yet has a null id).
struct Walked {
  std::vector<AcDbObjectId> ids;
  std::vector<AcGePoint3d> points;
};
template <class Polyline>
Walked Walk(const Polyline& polyline) {
  Walked walked;
  std::unique_ptr<AcDbObjectIterator> it(polyline.vertexIterator());
  for (; !it->done(); it->step()) {
    walked.ids.push_back(it->objectId());
    if (auto* v2 = AcDb2dVertex::cast(it->entity())) walked.points.push_back(v2->position());
    if (auto* v3 = AcDb3dPolylineVertex::cast(it->entity())) walked.points.push_back(v3->position());
  }
  return walked;
}

TEST(HostSolid, ThreeCornersRepeatTheThirdAndIndicesAboveThreeAreRefused) {
  AcDbSolid solid(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0));
  AcGePoint3d p(9, 9, 9);
  ASSERT_EQ(solid.getPointAt(3, p), Acad::eOk);
  EXPECT_EQ(p, AcGePoint3d(0, 1, 0));
  EXPECT_EQ(solid.setPointAt(3, AcGePoint3d(1, 1, 0)), Acad::eOk);
  EXPECT_EQ(solid.getPointAt(4, p), Acad::eInvalidInput);
  EXPECT_EQ(solid.setPointAt(4, p), Acad::eInvalidInput);
  EXPECT_EQ(solid.setNormal(AcGeVector3d(0, 0, 0)), Acad::eInvalidInput);
}

TEST(HostPolyline, VerticesWidthsAndIdentifiers) {
  AcDbPolyline pline;
  ASSERT_EQ(pline.addVertexAt(0, AcGePoint2d(0, 0), 0.5, -1, -1, 11), Acad::eOk);
  ASSERT_EQ(pline.addVertexAt(1, AcGePoint2d(2, 0)), Acad::eOk);
  ASSERT_EQ(pline.addVertexAt(1, AcGePoint2d(1, 0), 0.0, 0.25, 0.75), Acad::eOk);  // inserted between
  EXPECT_EQ(pline.addVertexAt(4, AcGePoint2d(9, 9)), Acad::eInvalidInput);
  ASSERT_EQ(pline.numVerts(), 3u);
  AcGePoint2d p;
  ASSERT_EQ(pline.getPointAt(1, p), Acad::eOk);
  EXPECT_EQ(p, AcGePoint2d(1, 0));
  Adesk::Int32 identifier = 0;
  ASSERT_EQ(pline.getVertexIdentifierAt(0, identifier), Acad::eOk);
  EXPECT_EQ(identifier, 11);
  EXPECT_EQ(pline.setVertexIdentifierAt(2, 12), Acad::eOk);

  // Default widths follow the constant width; a vertex with widths of its own breaks it.
  double width = -1, s = -1, e = -1;
  EXPECT_EQ(pline.getConstantWidth(width), Acad::eNotApplicable);
  ASSERT_EQ(pline.getWidthsAt(1, s, e), Acad::eOk);
  EXPECT_EQ(s, 0.25);
  EXPECT_EQ(e, 0.75);
  ASSERT_EQ(pline.setConstantWidth(2.0), Acad::eOk);
  EXPECT_EQ(pline.getConstantWidth(width), Acad::eOk);
  EXPECT_EQ(width, 2.0);
  ASSERT_EQ(pline.getWidthsAt(1, s, e), Acad::eOk);
  EXPECT_EQ(s, 2.0);
  EXPECT_EQ(e, 2.0);
  EXPECT_EQ(pline.setConstantWidth(-1.0), Acad::eInvalidInput);

  EXPECT_EQ(pline.removeVertexAt(0), Acad::eOk);
  EXPECT_EQ(pline.removeVertexAt(2), Acad::eInvalidInput);
  EXPECT_EQ(pline.getBulgeAt(2, width), Acad::eInvalidInput);
  EXPECT_EQ(pline.numVerts(), 2u);
}

TEST(HostPolyline, WorldPointsLieInThePlaneOfTheNormalAtTheElevation) {
  struct Case {
    AcGeVector3d normal;
    AcGePoint3d expected;  // of the vertex (1, 2) at elevation 3
  };
  const Case cases[] = {
      {AcGeVector3d(0, 0, 1), AcGePoint3d(1, 2, 3)},
      {AcGeVector3d(0, 0, -1), AcGePoint3d(-1, 2, -3)},  // the plane's x axis turns with the normal
      {AcGeVector3d(1, 0, 0), AcGePoint3d(3, 1, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normal.x + 2 * c.normal.z);
    AcDbPolyline pline;
    pline.addVertexAt(0, AcGePoint2d(1, 2));
    ASSERT_EQ(pline.setNormal(c.normal), Acad::eOk);
    pline.setElevation(3.0);
    AcGePoint3d p;
    ASSERT_EQ(pline.getPointAt(0, p), Acad::eOk);
    EXPECT_TRUE(p.isEqualTo(c.expected)) << p.x << " " << p.y << " " << p.z;
  }
}

// What the hover asks of a polyline under the cursor: a point off its tilted plane goes to the closest
// point of the polyline, whose parameter names the segment bracketing it; that segment is a line or the
// arc of its bulge. A clockwise bulge gives the arc counter-clockwise from its end vertex.
TEST(HostPolyline, SegmentUnderAPointOnATiltedPlane) {
  AcDbPolyline pline;
  pline.addVertexAt(0, AcGePoint2d(0, 0));
  pline.addVertexAt(1, AcGePoint2d(4, 0), -1.0);  // a clockwise half circle about (4, 2)
  pline.addVertexAt(2, AcGePoint2d(4, 4));
  pline.addVertexAt(3, AcGePoint2d(4, 4));  // a zero-length segment
  const AcGeVector3d normal = AcGeVector3d(1, 0, 1).normal();
  ASSERT_EQ(pline.setNormal(normal), Acad::eOk);
  pline.setElevation(1.0);
  AcGePlane plane;
  AcDb::Planarity planarity = AcDb::kNonPlanar;
  ASSERT_EQ(pline.getPlane(plane, planarity), Acad::eOk);
  EXPECT_TRUE(pline.isPlanar());

  AcGePoint3d onArc;  // the vertex (2, 2) of the plane: the arc's far point
  ASSERT_EQ(pline.getPointAtParam(1.5, onArc), Acad::eOk);
  AcGePoint3d closest;
  ASSERT_EQ(pline.getClosestPointTo(onArc + normal * 5.0, closest), Acad::eOk);
  EXPECT_LT(closest.distanceTo(onArc), 1e-9);
  EXPECT_LT(plane.distanceTo(closest), 1e-9);
  double param = 0;
  ASSERT_EQ(pline.getParamAtPoint(closest, param), Acad::eOk);
  EXPECT_NEAR(param, 1.5, 1e-9);
  const unsigned segment = static_cast<unsigned>(param);

  EXPECT_EQ(pline.segType(0), AcDbPolyline::kLine);
  EXPECT_EQ(pline.segType(segment), AcDbPolyline::kArc);
  EXPECT_EQ(pline.segType(2), AcDbPolyline::kCoincident);
  EXPECT_EQ(pline.segType(3), AcDbPolyline::kEmpty);
  double bulge = 0;
  ASSERT_EQ(pline.getBulgeAt(segment, bulge), Acad::eOk);
  EXPECT_EQ(bulge, -1.0);
  AcGeCircArc3d arc;
  ASSERT_EQ(pline.getArcSegAt(segment, arc), Acad::eOk);
  EXPECT_NEAR(arc.radius(), 2.0, 1e-12);
  EXPECT_LT((arc.normal() - normal).length(), 1e-12);
  AcGePoint3d first, second;
  pline.getPointAt(1, first);
  pline.getPointAt(2, second);
  EXPECT_LT(arc.startPoint().distanceTo(second), 1e-9) << "clockwise: counter-clockwise from the end";
  EXPECT_LT(arc.endPoint().distanceTo(first), 1e-9);
  EXPECT_LT(arc.evalPoint((arc.startAng() + arc.endAng()) / 2).distanceTo(onArc), 1e-9);
  AcGeLineSeg3d line;
  ASSERT_EQ(pline.getLineSegAt(0, line), Acad::eOk);
  EXPECT_LT(line.endPoint().distanceTo(first), 1e-12);
  EXPECT_EQ(pline.getLineSegAt(segment, line), Acad::eInvalidInput);
  EXPECT_EQ(pline.getArcSegAt(0, arc), Acad::eInvalidInput);

  // A polyline without a segment is no curve yet.
  AcDbPolyline single;
  single.addVertexAt(0, AcGePoint2d(1, 1));
  EXPECT_EQ(single.segType(0), AcDbPolyline::kPoint);
  EXPECT_EQ(single.getClosestPointTo(AcGePoint3d(), closest), Acad::eNotApplicable);
}

class HostHeavyPolyline : public testing::Test {
 protected:
  AcDbDatabase m_db{true, true};
};

TEST_F(HostHeavyPolyline, VerticesOfAResidentPolylineAreOwnedObjectsInOrder) {
  auto* pline = new AcDb2dPolyline;
  const AcDbObjectId plineId = AppendOpen(m_db, pline);
  std::vector<AcDbObjectId> ids(3);
  for (int i = 0; i < 3; ++i) {
    auto* vertex = new AcDb2dVertex(AcGePoint3d(i, 0, 0), 0.1 * i);
    ASSERT_EQ(pline->appendVertex(ids[i], vertex), Acad::eOk);
    EXPECT_TRUE(vertex->isWriteEnabled());  // left open, as an appended entity is
    EXPECT_EQ(vertex->ownerId(), plineId);
    vertex->close();
  }
  EXPECT_EQ(pline->appendVertex(nullptr), Acad::eInvalidInput);
  pline->close();

  // Appending needs the polyline open for write.
  AcDb2dPolyline* reader = nullptr;
  ASSERT_EQ(acdbOpenObject(reader, plineId, AcDb::kForRead), Acad::eOk);
  AcDb2dVertex loose;
  EXPECT_EQ(reader->appendVertex(&loose), Acad::eNotOpenForWrite);
  EXPECT_EQ(Walk(*reader).ids, ids);
  reader->close();

  // An erased vertex is skipped; erasing the polyline erases its vertices, unerasing brings them all back.
  AcDb2dVertex* vertex = nullptr;
  ASSERT_EQ(acdbOpenObject(vertex, ids[1], AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(vertex->erase(), Acad::eOk);
  vertex->close();
  ASSERT_EQ(acdbOpenObject(reader, plineId, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(Walk(*reader).ids, (std::vector<AcDbObjectId>{ids[0], ids[2]}));
  EXPECT_EQ(reader->erase(), Acad::eOk);
  EXPECT_TRUE(ids[0].isErased() && ids[2].isErased());
  EXPECT_EQ(reader->erase(false), Acad::eOk);
  EXPECT_FALSE(ids[0].isErased() || ids[1].isErased() || ids[2].isErased());
  reader->close();

  // Vertex opens: a typed open of another class, and an injected failure.
  AcDb3dPolylineVertex* other = nullptr;
  EXPECT_EQ(acdbOpenObject(other, ids[0], AcDb::kForRead), Acad::eNotThatKindOfClass);
  kvs::testing::host::failOpen(ids[2], Acad::eWasOpenForWrite);
  EXPECT_EQ(acdbOpenObject(vertex, ids[2], AcDb::kForRead), Acad::eWasOpenForWrite);
  EXPECT_EQ(vertex, nullptr);
}

TEST_F(HostHeavyPolyline, VerticesOfANewPolylineJoinTheDatabaseWithIt) {
  auto* pline = new AcDb3dPolyline(AcDb::k3dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 2, 3)}, true);
  auto* last = new AcDb3dPolylineVertex(AcGePoint3d(4, 4, 4));
  ASSERT_EQ(pline->appendVertex(last), Acad::eOk);
  EXPECT_EQ(Walk(*pline).ids, std::vector<AcDbObjectId>(3));  // in memory: no ids yet

  const AcDbObjectId plineId = AppendOpen(m_db, pline);
  const Walked walked = Walk(*pline);
  pline->close();
  ASSERT_EQ(walked.ids.size(), 3u);
  EXPECT_EQ(walked.points[2], AcGePoint3d(4, 4, 4));
  for (const AcDbObjectId& id : walked.ids) {
    AcDb3dPolylineVertex* vertex = nullptr;
    ASSERT_EQ(acdbOpenObject(vertex, id, AcDb::kForRead), Acad::eOk);  // resident, and closed
    EXPECT_EQ(vertex->ownerId(), plineId);
    vertex->close();
  }

  // A new polyline deleted without joining a database takes its vertices with it.
  auto* dropped = new AcDb2dPolyline(AcDb::k2dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)});
  delete dropped;
}

// A vertex kept in memory is its maker's: erased without an open, it is left out of the walk and of the
// polyline's uses, and stays behind when the polyline joins a database (it goes with the polyline).
TEST_F(HostHeavyPolyline, VerticesOfANewPolylineAreErasedInMemory) {
  auto* pline = new AcDb2dPolyline(AcDb::k2dSimplePoly,
                                   {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0), AcGePoint3d(2, 0, 0)});
  std::unique_ptr<AcDbObjectIterator> it(pline->vertexIterator());
  it->step();
  AcDbEntity* middle = it->entity();
  EXPECT_EQ(middle->erase(), Acad::eOk);
  EXPECT_TRUE(middle->isErased());
  EXPECT_EQ(middle->erase(), Acad::eWasErased);
  EXPECT_EQ(Walk(*pline).points, (std::vector<AcGePoint3d>{AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)}));
  AcDbPolyline copy;
  AcDbEntity* source = pline;
  ASSERT_EQ(copy.convertFrom(source, Adesk::kFalse), Acad::eOk);
  EXPECT_EQ(copy.numVerts(), 2u);

  // Unerased it is back; erased again it does not join the database.
  EXPECT_EQ(middle->erase(false), Acad::eOk);
  EXPECT_EQ(Walk(*pline).points.size(), 3u);
  EXPECT_EQ(middle->erase(), Acad::eOk);
  AppendOpen(m_db, pline);
  const Walked walked = Walk(*pline);
  pline->close();
  EXPECT_EQ(walked.points, (std::vector<AcGePoint3d>{AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0)}));
  EXPECT_FALSE(walked.ids[0].isNull() || walked.ids[1].isNull());
}

TEST_F(HostHeavyPolyline, ConstantWidthOfA2dPolylineCoversItsVertices) {
  auto* pline = new AcDb2dPolyline(AcDb::k2dSimplePoly, {AcGePoint3d(0, 0, 0), AcGePoint3d(1, 0, 0)}, 0.0, false,
                                   0.5, 0.5);
  AppendOpen(m_db, pline);
  double width = 0;
  EXPECT_EQ(pline->constantWidth(width), Acad::eOk);
  EXPECT_EQ(width, 0.5);
  auto* odd = new AcDb2dVertex(AcGePoint3d(2, 0, 0), 0.0, 0.1, 0.2);
  ASSERT_EQ(pline->appendVertex(odd), Acad::eOk);
  odd->close();
  EXPECT_EQ(pline->constantWidth(width), Acad::eNotApplicable);
  ASSERT_EQ(pline->setConstantWidth(1.5), Acad::eOk);
  EXPECT_EQ(pline->constantWidth(width), Acad::eOk);
  EXPECT_EQ(width, 1.5);
  EXPECT_EQ(pline->setPolyType(static_cast<AcDb::Poly2dType>(4)), Acad::eInvalidInput);
  pline->close();
}

// Everything the four classes keep survives a save and a read into a new database.
TEST_F(HostHeavyPolyline, EntitiesSurviveASaveAndReopen) {
  const AcGePoint3d corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  auto* solid = new AcDbSolid(corners[0], corners[1], corners[2], corners[3]);
  solid->setThickness(0.5);
  const AcDbObjectId solidId = AppendOpen(m_db, solid);
  solid->close();

  auto* light = new AcDbPolyline;
  light->addVertexAt(0, AcGePoint2d(1, 2), 0.5, 0.1, 0.2, 7);
  light->addVertexAt(1, AcGePoint2d(3, 4));
  light->setConstantWidth(0.0);
  light->setWidthsAt(0, 0.1, 0.2);
  light->setClosed(true);
  light->setElevation(2.0);
  light->setNormal(AcGeVector3d(0, 1, 0));
  const AcDbObjectId lightId = AppendOpen(m_db, light);
  light->close();

  const std::vector<double> bulges = {0.25, 0.0};
  auto* flat = new AcDb2dPolyline(AcDb::k2dFitCurvePoly, {AcGePoint3d(0, 0, 1), AcGePoint3d(5, 0, 1)}, 1.0, true,
                                  0.0, 0.0, &bulges);
  const AcDbObjectId flatId = AppendOpen(m_db, flat);
  const Walked flatVertices = Walk(*flat);
  flat->close();
  AcDb2dVertex* control = nullptr;
  ASSERT_EQ(acdbOpenObject(control, flatVertices.ids[1], AcDb::kForWrite), Acad::eOk);
  control->setVertexType(AcDb::k2dSplineCtlVertex);
  control->setVertexIdentifier(5);
  control->close();

  // Saved before it ever used its vertices: they are still in memory and go with its record.
  auto* spatial = new AcDb3dPolyline(AcDb::k3dQuadSplinePoly, {AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)});
  const AcDbObjectId spatialId = AppendOpen(m_db, spatial);
  spatial->close();

  const std::filesystem::path path = kvs::testing::scratch() / "polylines.dwg";
  ASSERT_EQ(m_db.saveAs(path.u16string().c_str()), Acad::eOk);
  AcDbDatabase loaded(false, true);
  ASSERT_EQ(loaded.readDwgFile(path.u16string().c_str()), Acad::eOk);
  auto reopen = [&](const AcDbObjectId& id) {
    AcDbObjectId there;
    EXPECT_EQ(loaded.getAcDbObjectId(there, false, id.handle()), Acad::eOk);
    return there;
  };

  AcDbSolid* solid2 = nullptr;
  ASSERT_EQ(acdbOpenObject(solid2, reopen(solidId), AcDb::kForRead), Acad::eOk);
  for (Adesk::UInt16 i = 0; i < 4; ++i) {
    AcGePoint3d p;
    solid2->getPointAt(i, p);
    EXPECT_EQ(p, corners[i]);
  }
  EXPECT_EQ(solid2->thickness(), 0.5);
  solid2->close();

  AcDbPolyline* light2 = nullptr;
  ASSERT_EQ(acdbOpenObject(light2, reopen(lightId), AcDb::kForRead), Acad::eOk);
  ASSERT_EQ(light2->numVerts(), 2u);
  double bulge = 0, s = 0, e = 0;
  Adesk::Int32 identifier = 0;
  light2->getBulgeAt(0, bulge);
  light2->getWidthsAt(0, s, e);
  light2->getVertexIdentifierAt(0, identifier);
  EXPECT_EQ(bulge, 0.5);
  EXPECT_EQ(s, 0.1);
  EXPECT_EQ(e, 0.2);
  EXPECT_EQ(identifier, 7);
  EXPECT_TRUE(light2->isClosed());
  EXPECT_EQ(light2->elevation(), 2.0);
  EXPECT_EQ(light2->normal(), AcGeVector3d(0, 1, 0));
  light2->close();

  AcDb2dPolyline* flat2 = nullptr;
  ASSERT_EQ(acdbOpenObject(flat2, reopen(flatId), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(flat2->polyType(), AcDb::k2dFitCurvePoly);
  EXPECT_TRUE(flat2->isClosed());
  EXPECT_EQ(flat2->elevation(), 1.0);
  const Walked flatLoaded = Walk(*flat2);
  flat2->close();
  ASSERT_EQ(flatLoaded.ids.size(), 2u);
  EXPECT_EQ(flatLoaded.ids[1].handle(), flatVertices.ids[1].handle());
  ASSERT_EQ(acdbOpenObject(control, flatLoaded.ids[1], AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(control->vertexType(), AcDb::k2dSplineCtlVertex);
  EXPECT_EQ(control->vertexIdentifier(), 5);
  EXPECT_EQ(control->position(), AcGePoint3d(5, 0, 1));
  control->close();
  ASSERT_EQ(acdbOpenObject(control, flatLoaded.ids[0], AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(control->bulge(), 0.25);
  control->close();

  AcDb3dPolyline* spatial2 = nullptr;
  ASSERT_EQ(acdbOpenObject(spatial2, reopen(spatialId), AcDb::kForRead), Acad::eOk);
  EXPECT_EQ(spatial2->polyType(), AcDb::k3dQuadSplinePoly);
  EXPECT_EQ(Walk(*spatial2).points, (std::vector<AcGePoint3d>{AcGePoint3d(1, 2, 3), AcGePoint3d(4, 5, 6)}));
  spatial2->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

// A resident curve-fit 2D polyline: two vertices with bulges, widths and identifiers, a spline control
// vertex between them, closed, at elevation 2 on the layer "Walls" of its database.
AcDb2dPolyline* MakeCurveFit(AcDbDatabase& db, std::vector<AcDbObjectId>& vertexIds) {
  auto* pline = new AcDb2dPolyline;
  pline->setPolyType(AcDb::k2dFitCurvePoly);
  pline->setElevation(2.0);
  pline->makeClosed();
  AppendOpen(db, pline);
  const struct {
    AcGePoint3d point;
    AcDb::Vertex2dType type;
  } vertices[] = {{AcGePoint3d(0, 0, 2), AcDb::k2dVertex},
                  {AcGePoint3d(5, 5, 2), AcDb::k2dSplineCtlVertex},
                  {AcGePoint3d(10, 0, 2), AcDb::k2dCurveFitVertex}};
  for (const auto& v : vertices) {
    auto* vertex = new AcDb2dVertex(v.point, 0.25, 1.0, 2.0, 0.0, 40 + static_cast<int>(vertexIds.size()));
    vertex->setVertexType(v.type);
    AcDbObjectId id;
    EXPECT_EQ(pline->appendVertex(id, vertex), Acad::eOk);
    vertex->close();
    vertexIds.push_back(id);
  }
  return pline;
}

void ExpectConverted(const AcDbPolyline& light) {
  ASSERT_EQ(light.numVerts(), 2u);  // the control vertex is left out
  AcGePoint3d p;
  double bulge = 0, s = 0, e = 0;
  Adesk::Int32 identifier = 0;
  light.getPointAt(1, p);
  light.getBulgeAt(1, bulge);
  light.getWidthsAt(1, s, e);
  light.getVertexIdentifierAt(1, identifier);
  EXPECT_EQ(p, AcGePoint3d(10, 0, 2));
  EXPECT_EQ(bulge, 0.25);
  EXPECT_EQ(s, 1.0);
  EXPECT_EQ(e, 2.0);
  EXPECT_EQ(identifier, 42);
  EXPECT_TRUE(light.isClosed());
  EXPECT_EQ(light.elevation(), 2.0);
}

TEST_F(HostHeavyPolyline, ConvertFromACurveFit2dPolylineKeepsItsVertices) {
  std::vector<AcDbObjectId> vertexIds;
  AcDb2dPolyline* pline = MakeCurveFit(m_db, vertexIds);
  ASSERT_EQ(pline->setLinetypeScale(3.0), Acad::eOk);
  const AcDbObjectId plineId = pline->objectId();

  AcDbPolyline copy;  // without the id: the 2D polyline stays as it is
  AcDbEntity* entity = pline;
  ASSERT_EQ(copy.convertFrom(entity, false), Acad::eOk);
  EXPECT_EQ(entity, pline);
  ExpectConverted(copy);
  EXPECT_EQ(copy.linetypeScale(), 3.0);

  auto* light = new AcDbPolyline;  // with the id: the lightweight polyline takes its place
  ASSERT_EQ(light->convertFrom(entity, true), Acad::eOk);
  EXPECT_EQ(entity, light);
  EXPECT_EQ(light->objectId(), plineId);
  EXPECT_TRUE(light->isWriteEnabled());
  light->close();
  for (const AcDbObjectId& id : vertexIds) EXPECT_TRUE(id.isErased());
  AcDbPolyline* reopened = nullptr;
  ASSERT_EQ(acdbOpenObject(reopened, plineId, AcDb::kForRead), Acad::eOk);
  ExpectConverted(*reopened);
  reopened->close();
}

TEST_F(HostHeavyPolyline, ConvertFromRefusals) {
  std::vector<AcDbObjectId> vertexIds;
  AcDb2dPolyline* pline = MakeCurveFit(m_db, vertexIds);
  const AcDbObjectId plineId = pline->objectId();
  AcDbPolyline light;
  AcDbEntity* entity = nullptr;
  EXPECT_EQ(light.convertFrom(entity, false), Acad::eInvalidInput);
  AcDbSolid solid;
  entity = &solid;
  EXPECT_EQ(light.convertFrom(entity, false), Acad::eInvalidInput);

  // A refused hand-over leaves the 2D polyline and its vertices as they were.
  entity = pline;
  kvs::testing::faults().failAlways("host.handOver", Acad::eWasOpenForRead);
  auto* replacement = new AcDbPolyline;
  EXPECT_EQ(replacement->convertFrom(entity, true), Acad::eWasOpenForRead);
  delete replacement;
  kvs::testing::faults().clear();
  EXPECT_EQ(entity, pline);
  EXPECT_EQ(pline->objectId(), plineId);
  EXPECT_FALSE(vertexIds[0].isErased());

  ASSERT_EQ(pline->setPolyType(AcDb::k2dCubicSplinePoly), Acad::eOk);
  EXPECT_EQ(light.convertFrom(entity, false), Acad::eNotApplicable);
  pline->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
