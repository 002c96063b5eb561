// Tests of the conversions between the host's polylines and the platform polyline.
#include "GateUtils/PolylineConversions.h"

#include "GateHostFixture.h"

#include <Host/AcDbPolyline.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using ::testing::ElementsAre;
using kvs::testing::gate::GateHostTest;

// Turns the monitor's UTF-16 messages into UTF-8 in the order they were logged, so a test can
// compare them with plain string literals. ElementsAre on the result checks both the count and the
// order, so an extra message fails a test as well.
std::vector<std::string> Lines(const kvs::testing::core::MonitorWindow& monitor) {
  std::vector<std::string> lines;
  for (const std::u16string& text : monitor.texts()) lines.push_back(kvs::standin::ToUtf8(text));
  return lines;
}

// Plain values of one 2D vertex, used both to script a polyline and to hold what was read back
// after the host vertex is closed. The tests fill it by position, so the member order matters: in
// {point, 1.0, 0.0, 0.0, 5} the 5 is the identifier.
struct Vertex2d {
  AcGePoint3d position;
  double bulge = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
  Adesk::Int32 identifier = 0;
  AcDb::Vertex2dType type = AcDb::k2dVertex;
};

// Builds resident polylines and reads them back by object id. Its helpers open and close the host
// objects themselves, so the tests call them on a polyline only while they hold no open pointer to
// it.
class PolylineConversionTest : public GateHostTest {
 protected:
  // The scripted open failures are cleared before the base teardown, so that they reach neither
  // the host's cleanup nor the next test. This also covers a test that an ASSERT ended early.
  void TearDown() override {
    kvs::testing::faults().clear();
    GateHostTest::TearDown();
  }

  // Appends the entity to model space and closes it.
  AcDbObjectId Append(AcDbEntity* entity) {
    AcDbObject* opened = nullptr;
    EXPECT_EQ(acdbOpenObject(opened, m_db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbBlockTableRecord* space = AcDbBlockTableRecord::cast(opened);
    AcDbObjectId id;
    EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
    space->close();
    // From here the caller's pointer must not be used; the entity is reached through the returned
    // id, as Add2d does when it opens the polyline again.
    entity->close();
    return id;
  }

  // A resident 2D polyline of the type with the vertices (each closed after its append).
  AcDbObjectId Add2d(AcDb::Poly2dType type, const std::vector<Vertex2d>& vertices, bool closed) {
    auto* polyline = new AcDb2dPolyline;
    const AcDbObjectId id = Append(polyline);
    // Append has closed the polyline, so it is opened again by id for the type, the closed flag
    // and the vertices.
    EXPECT_EQ(acdbOpenObject(polyline, id, AcDb::kForWrite), Acad::eOk);
    polyline->setPolyType(type);
    closed ? polyline->makeClosed() : polyline->makeOpen();
    for (const Vertex2d& v : vertices) {
      auto* vertex = new AcDb2dVertex(v.position, v.bulge, v.startWidth, v.endWidth, 0.0, v.identifier);
      // The constructor takes no vertex type, so it is set here. The spline test depends on it to
      // tell control vertices from fitted ones.
      vertex->setVertexType(v.type);
      AcDbObjectId vertexId;
      EXPECT_EQ(polyline->appendVertex(vertexId, vertex), Acad::eOk);
      vertex->close();
    }
    polyline->close();
    return id;
  }

  // A resident 3D polyline of the type through the points.
  AcDbObjectId Add3d(AcDb::Poly3dType type, const std::vector<AcGePoint3d>& points, bool closed) {
    auto* polyline = new AcDb3dPolyline(type, points, closed);
    return Append(polyline);
  }

  // The vertex ids of a heavy polyline in order, erased ones left out.
  template <class Polyline>
  static std::vector<AcDbObjectId> VertexIds(const AcDbObjectId& id) {
    Polyline* polyline = nullptr;
    EXPECT_EQ(acdbOpenObject(polyline, id, AcDb::kForRead), Acad::eOk);
    std::vector<AcDbObjectId> ids;
    // The caller owns the iterator that vertexIterator returns, hence the unique_ptr. Only ids are
    // collected and no vertex is opened, so a scripted failure on a vertex does not disturb this
    // helper.
    std::unique_ptr<AcDbObjectIterator> it(polyline->vertexIterator());
    for (it->start(); !it->done(); it->step()) ids.push_back(it->objectId());
    polyline->close();
    return ids;
  }

  // VertexIds has closed the polyline again by the time the loop opens the vertices one at a time.
  // The values are copied out before each close, so the result stays valid without an open object.
  static std::vector<Vertex2d> Vertices2d(const AcDbObjectId& id) {
    std::vector<Vertex2d> vertices;
    for (const AcDbObjectId& vertexId : VertexIds<AcDb2dPolyline>(id)) {
      AcDb2dVertex* vertex = nullptr;
      EXPECT_EQ(acdbOpenObject(vertex, vertexId, AcDb::kForRead), Acad::eOk);
      vertices.push_back({vertex->position(), vertex->bulge(), vertex->startWidth(), vertex->endWidth(),
                          vertex->vertexIdentifier(), vertex->vertexType()});
      vertex->close();
    }
    return vertices;
  }
};

// ---- Host to platform ------------------------------------------------------------------------------

TEST_F(PolylineConversionTest, LightweightPolylineToPlatformAndBackIntoA2dPolyline) {
  // Both closed states are run, and the target below starts in the opposite one, so its final
  // state can only come from the source.
  for (bool closed : {true, false}) {
    SCOPED_TRACE(closed);
    AcDbPolyline lw;
    // The last argument is the vertex identifier. The 12 of the middle vertex is followed through
    // the platform polyline's persistent data into the 2D vertex.
    lw.addVertexAt(0, AcGePoint2d(1, 2), 0.5, -1, -1, 11);
    lw.addVertexAt(1, AcGePoint2d(4, 2), 0.0, -1, -1, 12);
    lw.addVertexAt(2, AcGePoint2d(4, 5), -0.25, -1, -1, 13);
    lw.setConstantWidth(0.3);
    lw.setClosed(closed);

    kvsPline3d pline;
    pline.addVertex(KvGePoint3d(9, 9, 9));  // replaced
    ASSERT_EQ(PolylineToPline3d(pline, &lw), S_OK);
    // Three and not four: the vertex added beforehand is gone.
    ASSERT_EQ(pline.numVerts(), 3);
    EXPECT_EQ(pline.vertexAt(2), KvGePoint3d(4, 5, 0));
    EXPECT_EQ(pline.bulgeAt(0), 0.5);
    EXPECT_EQ(pline.bulgeAt(2), -0.25);
    EXPECT_EQ(pline.vertexPersistentData(1), 12);
    EXPECT_EQ(pline.isClosedLogically(), closed);
    EXPECT_EQ(pline.constantWidth(), 0.3);

    // Into a spline-fit polyline of the other closed state whose old vertex goes.
    const AcDbObjectId id = Add2d(AcDb::k2dCubicSplinePoly, {{AcGePoint3d(7, 7, 0)}}, !closed);
    const std::vector<AcDbObjectId> before = VertexIds<AcDb2dPolyline>(id);
    AcDb2dPolyline* target = nullptr;
    ASSERT_EQ(acdbOpenObject(target, id, AcDb::kForWrite), Acad::eOk);
    EXPECT_EQ(Pline3dToPolyline2d(target, pline), S_OK);
    // The target began as a cubic spline polyline. The plain vertices written into it need the
    // simple type, so the conversion resets it.
    EXPECT_EQ(target->polyType(), AcDb::k2dSimplePoly);
    EXPECT_EQ(target->isClosed(), closed);
    double width = 0.0;
    EXPECT_EQ(target->constantWidth(width), Acad::eOk);
    EXPECT_EQ(width, 0.3);
    target->close();

    const std::vector<Vertex2d> vertices = Vertices2d(id);
    ASSERT_EQ(vertices.size(), 3u);
    // A different id shows that the old vertex was replaced by a new object and not merely moved
    // to the new position.
    EXPECT_NE(VertexIds<AcDb2dPolyline>(id)[0], before[0]);
    EXPECT_EQ(vertices[0].position, AcGePoint3d(1, 2, 0));
    EXPECT_EQ(vertices[2].position, AcGePoint3d(4, 5, 0));
    EXPECT_EQ(vertices[0].bulge, 0.5);
    EXPECT_EQ(vertices[2].bulge, -0.25);
    EXPECT_EQ(vertices[1].identifier, 12);
    // The constant width arrives as the start and end width of the vertex itself, although the
    // lightweight vertex was added with -1 for both.
    EXPECT_EQ(vertices[1].startWidth, 0.3);
    EXPECT_EQ(vertices[1].endWidth, 0.3);
  }
  // The conversions report failures to the monitor, so an empty one shows that neither direction
  // hit an error on the way, even one it could have skipped.
  EXPECT_TRUE(m_monitor.texts().empty());
}

// All three vertices of a fit-curve polyline are taken, with bulge and identifier, unlike a
// spline-fit one, where the vertex type decides. The source is open for read only and must keep
// its vertices.
TEST_F(PolylineConversionTest, CurveFit2dPolylineGoesThroughALightweightCopy) {
  const AcDbObjectId id = Add2d(AcDb::k2dFitCurvePoly,
                                {{AcGePoint3d(0, 0, 0), 1.0, 0.0, 0.0, 5}, {AcGePoint3d(2, 0, 0)}, {AcGePoint3d(2, 3, 0)}},
                                true);
  AcDb2dPolyline* polyline = nullptr;
  ASSERT_EQ(acdbOpenObject(polyline, id, AcDb::kForRead), Acad::eOk);
  kvsPline3d pline;
  EXPECT_EQ(Polyline2dToPline3d(pline, polyline), S_OK);
  polyline->close();
  ASSERT_EQ(pline.numVerts(), 3);
  EXPECT_EQ(pline.vertexAt(2), KvGePoint3d(2, 3, 0));
  EXPECT_EQ(pline.bulgeAt(0), 1.0);
  EXPECT_EQ(pline.vertexPersistentData(0), 5);
  EXPECT_TRUE(pline.isClosedLogically());
  EXPECT_EQ(VertexIds<AcDb2dPolyline>(id).size(), 3u) << "the 2D polyline stays as it was";
}

// Of the four vertices only the two of type k2dSplineCtlVertex come through; the fitted one and
// the plain one are dropped. Index 1 of the result is therefore control2, the third vertex of the
// source, with its widths 0.3 and 0.4.
TEST_F(PolylineConversionTest, SplineFit2dPolylineKeepsItsControlVerticesOnly) {
  const Vertex2d control1{AcGePoint3d(0, 0, 0), 0.5, 0.1, 0.2, 0, AcDb::k2dSplineCtlVertex};
  const Vertex2d fit{AcGePoint3d(1, 1, 0), 0.0, 0.0, 0.0, 0, AcDb::k2dSplineFitVertex};
  const Vertex2d control2{AcGePoint3d(3, 0, 0), 0.0, 0.3, 0.4, 0, AcDb::k2dSplineCtlVertex};
  const Vertex2d simple{AcGePoint3d(5, 5, 0)};
  const AcDbObjectId id = Add2d(AcDb::k2dQuadSplinePoly, {control1, fit, control2, simple}, true);
  AcDb2dPolyline* polyline = nullptr;
  ASSERT_EQ(acdbOpenObject(polyline, id, AcDb::kForRead), Acad::eOk);
  kvsPline3d pline;
  EXPECT_EQ(Polyline2dToPline3d(pline, polyline), S_OK);
  polyline->close();
  ASSERT_EQ(pline.numVerts(), 2);
  EXPECT_EQ(pline.vertexAt(1), KvGePoint3d(3, 0, 0));
  EXPECT_EQ(pline.bulgeAt(0), 0.5);
  double start = 0.0, end = 0.0;
  pline.getWidthsAt(1, start, end);
  EXPECT_EQ(start, 0.3);
  EXPECT_EQ(end, 0.4);
  EXPECT_TRUE(pline.isClosedLogically());

  // One control vertex is too few.
  const AcDbObjectId one = Add2d(AcDb::k2dCubicSplinePoly, {control1, fit}, false);
  ASSERT_EQ(acdbOpenObject(polyline, one, AcDb::kForRead), Acad::eOk);
  // The output still holds two vertices from the first conversion. The failure thus also shows
  // that the count starts afresh: one control vertex gives 1, which is below 2, while adding to
  // the old ones would give 3.
  EXPECT_EQ(Polyline2dToPline3d(pline, polyline), E_FAIL);
  polyline->close();
  // A message holds the HRESULT in hexadecimal, here E_FAIL, and the failed condition as source
  // text. Renaming a variable in such a condition of the conversion code therefore changes the
  // string expected here.
  EXPECT_THAT(Lines(m_monitor), ElementsAre("ERROR(80004005) 'RETERRIF marco, expr: out.numVerts() < 2 '"));
}

TEST_F(PolylineConversionTest, Simple3dPolylineSkipsAVertexThatCannotBeOpened) {
  const AcDbObjectId id = Add3d(AcDb::k3dSimplePoly, {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}, true);
  // The failure is tied to the id of the middle vertex, so the polyline itself still opens. Index
  // 1 of the result is then the third source point, (4, 5, 6).
  kvs::testing::host::failOpen(VertexIds<AcDb3dPolyline>(id)[1], Acad::eWasErased);
  AcDb3dPolyline* polyline = nullptr;
  ASSERT_EQ(acdbOpenObject(polyline, id, AcDb::kForRead), Acad::eOk);
  kvsPline3d pline;
  EXPECT_EQ(Polyline3dToPline3d(pline, polyline), S_OK);
  polyline->close();
  ASSERT_EQ(pline.numVerts(), 2);
  EXPECT_EQ(pline.vertexAt(1), KvGePoint3d(4, 5, 6));
  EXPECT_EQ(pline.bulgeAt(1), 0.0);
  EXPECT_TRUE(pline.isClosedLogically());
  // The skipped vertex is logged with E_FAIL although the conversion as a whole returns S_OK, so
  // the return value alone does not tell that a vertex is missing.
  EXPECT_THAT(Lines(m_monitor),
              ElementsAre("ERROR(80004005) 'CONTINUEERRIF marco, expr: Acad::eOk != acdbOpenObject(pPV, "
                          "pOI->objectId(), AcDb::kForRead) '"));
}

// Each refused call logs one message, so the expected list follows the order of the calls. The
// code for a null polyline differs by function: E_INVALIDARG for the lightweight one, E_FAIL for
// the 3D one.
TEST_F(PolylineConversionTest, RefusedInputs) {
  const AcDbObjectId spline3d = Add3d(AcDb::k3dCubicSplinePoly, {{0, 0, 0}, {1, 1, 1}}, false);
  AcDb3dPolyline* polyline = nullptr;
  ASSERT_EQ(acdbOpenObject(polyline, spline3d, AcDb::kForRead), Acad::eOk);
  kvsPline3d pline;
  EXPECT_EQ(Polyline3dToPline3d(pline, polyline), E_NOTIMPL);
  polyline->close();

  const kvsPline3d empty;
  AcDb2dPolyline heavy2d;
  AcDb3dPolyline heavy3d;
  EXPECT_EQ(PolylineToPline3d(pline, nullptr), E_INVALIDARG);
  EXPECT_EQ(Polyline3dToPline3d(pline, nullptr), E_FAIL);
  // Both arguments are bad here, and the logged condition is !pPoly, which shows that the pointer
  // is tested before the vertex count.
  EXPECT_EQ(Pline3dToPolyline2d(nullptr, empty), E_INVALIDARG);
  EXPECT_EQ(Pline3dToPolyline2d(&heavy2d, empty), E_INVALIDARG);
  EXPECT_EQ(Pline3dToPolyline3d(&heavy3d, empty), E_INVALIDARG);
  EXPECT_THAT(Lines(m_monitor),
              ElementsAre("ERROR(80004001) 'RETERRIF marco, expr: pPolyline->polyType() != AcDb::k3dSimplePoly '",
                          "ERROR(80070057) 'RETERRIF marco, expr: !pPolyline '",
                          "ERROR(80004005) 'RETERRIF marco, expr: !pPolyline '",
                          "ERROR(80070057) 'RETERRIF marco, expr: !pPoly '",
                          "ERROR(80070057) 'RETERRIF marco, expr: nv == 0 '",
                          "ERROR(80070057) 'RETERRIF marco, expr: nv == 0 '"));
}

// ---- Platform to host ------------------------------------------------------------------------------

TEST_F(PolylineConversionTest, PlatformPolylineInto3dPolylineSkipsAVertexThatCannotBeErased) {
  // The first old vertex cannot be opened for erasing and stays; the second is erased and the new
  // ones are appended behind the survivor. This gives (7, 7, 7), (0, 0, 1), (2, 0, 1).
  const AcDbObjectId id = Add3d(AcDb::k3dQuadSplinePoly, {{7, 7, 7}, {8, 8, 8}}, true);
  const std::vector<AcDbObjectId> old = VertexIds<AcDb3dPolyline>(id);
  kvs::testing::host::failOpen(old[0], Acad::eOnLockedLayer);
  kvsPline3d pline;
  pline.addVertex(KvGePoint3d(0, 0, 1));
  // A 3D polyline vertex has no bulge, so the 0.7 is lost without an error.
  pline.addVertex(KvGePoint3d(2, 0, 1), 0.7);
  AcDb3dPolyline* polyline = nullptr;
  ASSERT_EQ(acdbOpenObject(polyline, id, AcDb::kForWrite), Acad::eOk);
  EXPECT_EQ(Pline3dToPolyline3d(polyline, pline), S_OK);
  EXPECT_EQ(polyline->polyType(), AcDb::k3dSimplePoly);
  EXPECT_FALSE(polyline->isClosed());
  polyline->close();
  // The failure has to go before the loop below, which opens the surviving vertex to read its
  // position.
  kvs::testing::faults().clear();

  const std::vector<AcDbObjectId> ids = VertexIds<AcDb3dPolyline>(id);
  ASSERT_EQ(ids.size(), 3u) << "the vertex that could not be opened stays";
  EXPECT_EQ(ids[0], old[0]);
  std::vector<AcGePoint3d> points;
  for (const AcDbObjectId& vertexId : ids) {
    AcDb3dPolylineVertex* vertex = nullptr;
    ASSERT_EQ(acdbOpenObject(vertex, vertexId, AcDb::kForRead), Acad::eOk);
    points.push_back(vertex->position());
    vertex->close();
  }
  EXPECT_THAT(points, ElementsAre(AcGePoint3d(7, 7, 7), AcGePoint3d(0, 0, 1), AcGePoint3d(2, 0, 1)));
  EXPECT_THAT(Lines(m_monitor),
              ElementsAre("ERROR(80004005) 'CONTINUEERRIF marco, expr: Acad::eOk != acdbOpenObject(pPV, "
                          "pOI->objectId(), AcDb::kForWrite) '"));
}

// Without a database the vertices are reached through the iterator's entity() and not opened by
// id. Each one adds five numbers to the list: x, bulge, start width, end width and identifier.
TEST_F(PolylineConversionTest, PlatformPolylineIntoA2dPolylineInNoDatabase) {
  kvsPline3d pline;
  pline.addVertex(KvGePoint3d(0, 0, 0), -1.0);
  pline.addVertex(KvGePoint3d(2, 0, 0));
  pline.setWidthsAt(0, 0.1, 0.2);
  pline.setClosed(true);
  AcDb2dPolyline polyline;
  EXPECT_EQ(Pline3dToPolyline2d(&polyline, pline), S_OK);
  EXPECT_TRUE(polyline.isClosed());
  std::unique_ptr<AcDbObjectIterator> it(polyline.vertexIterator());
  std::vector<double> values;
  for (it->start(); !it->done(); it->step()) {
    const AcDb2dVertex* vertex = AcDb2dVertex::cast(it->entity());
    ASSERT_NE(vertex, nullptr);
    values.insert(values.end(), {vertex->position().x, vertex->bulge(), vertex->startWidth(), vertex->endWidth(),
                                 static_cast<double>(vertex->vertexIdentifier())});
  }
  EXPECT_THAT(values, ElementsAre(0.0, -1.0, 0.1, 0.2, 0.0, 2.0, 0.0, 0.0, 0.0, 0.0));
}

// A polyline in no database keeps its vertices in memory: a refill erases them in place, so only the
// new ones remain.
TEST_F(PolylineConversionTest, RefillingAPolylineInNoDatabaseReplacesItsVertices) {
  kvsPline3d three, two;
  for (double x : {0.0, 1.0, 2.0}) three.addVertex(KvGePoint3d(x, 0, 0));
  for (double x : {5.0, 6.0}) two.addVertex(KvGePoint3d(x, 1, 0));
  // One lambda serves both polyline classes: the cast to the other class's vertex gives null, so
  // each vertex adds exactly one x.
  auto xs = [](const auto& polyline) {
    std::vector<double> values;
    std::unique_ptr<AcDbObjectIterator> it(polyline.vertexIterator());
    for (it->start(); !it->done(); it->step()) {
      if (const auto* v2 = AcDb2dVertex::cast(it->entity())) values.push_back(v2->position().x);
      if (const auto* v3 = AcDb3dPolylineVertex::cast(it->entity())) values.push_back(v3->position().x);
    }
    return values;
  };
  AcDb2dPolyline heavy2d;
  ASSERT_EQ(Pline3dToPolyline2d(&heavy2d, three), S_OK);
  // The second fill is shorter than the first, so leftovers would show: without the erase the list
  // would hold five values instead of two.
  ASSERT_EQ(Pline3dToPolyline2d(&heavy2d, two), S_OK);
  EXPECT_THAT(xs(heavy2d), ElementsAre(5.0, 6.0));
  AcDb3dPolyline heavy3d;
  ASSERT_EQ(Pline3dToPolyline3d(&heavy3d, three), S_OK);
  ASSERT_EQ(Pline3dToPolyline3d(&heavy3d, two), S_OK);
  EXPECT_THAT(xs(heavy3d), ElementsAre(5.0, 6.0));

  // The lightweight copy and a read back see the same two.
  kvsPline3d back;
  ASSERT_EQ(Polyline2dToPline3d(back, &heavy2d), S_OK);
  EXPECT_EQ(back.numVerts(), 2);
}

// A platform polyline off the XY plane goes into the 2D polyline's own plane (normal and elevation), so
// it reads back where it was; a polyline that is not planar is refused.
TEST_F(PolylineConversionTest, A2dPolylineTakesThePlatformPolylinesPlane) {
  KvsArray<KvGePoint3d> points;
  for (const KvGePoint3d& p : {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 1), KvGePoint3d(1, 1, 1)})
    points.Add(p);
  KvsArray<double> bulges;
  kvsPline3d tilted;
  // The normal fits the points, which all have x equal to z: for (1, 0, 1) the product with (-1,
  // 0, 1) is -1 + 1 = 0. The plane passes through the origin, hence the elevation of 0 below.
  tilted.set(points, bulges, KvGeVector3d(-1, 0, 1).normal());
  AcDb2dPolyline polyline;
  ASSERT_EQ(Pline3dToPolyline2d(&polyline, tilted), S_OK);
  EXPECT_TRUE(polyline.normal().isEqualTo(AcGeVector3d(-1, 0, 1).normal()));
  EXPECT_NEAR(polyline.elevation(), 0.0, 1e-12);
  kvsPline3d back;
  ASSERT_EQ(Polyline2dToPline3d(back, &polyline), S_OK);
  ASSERT_EQ(back.numVerts(), 3);
  // The points are compared within a tolerance, because going into the tilted plane and back can
  // round the coordinates.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(back.vertexAt(i).isEqualTo(points[i])) << i;

  // The first three points lie in the plane where z equals y. The fourth has y = 1 but z = 5, so
  // no single plane holds all four.
  kvsPline3d skew;
  for (const KvGePoint3d& p :
       {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 0, 0), KvGePoint3d(1, 1, 1), KvGePoint3d(0, 1, 5)})
    skew.addVertex(p);
  AcDb2dPolyline kept;
  EXPECT_EQ(Pline3dToPolyline2d(&kept, skew), E_INVALIDARG);
}

}  // namespace KVS_UNITY_ID
}  // namespace
