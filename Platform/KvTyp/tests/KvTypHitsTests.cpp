// What the hover asks of the platform: arcs from bulges, the polyline segment nearest a view line, the
// mesh intersection and its object-based forms, the order of hit records, the area manager and the
// small settable answers (class flags, sub-entity ids by marker, parameters per document).
#include <KvTyp/KvTypHits.h>
#include <KvTyp/KvTypServices.h>
#include <KvTyp/Testing/KvTypHitsTesting.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

namespace fakes = kvs::testing::kvtyp;

kvsWorkID Id(unsigned char n) { return kvsWorkID({0x7E570000, 0, 0x4000, {0x80, 0, 0, 0, 0, 0, 0x48, n}}); }

// The tolerance is absolute and applies to each coordinate by itself; what names the checked point
// in the failure message.
void ExpectNear(const KvGePoint3d& actual, const KvGePoint3d& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

TEST(KvTypHits, ArcFromBulgeRunsBetweenTheVerticesOnTheBulgeSide) {
  struct Case {
    double bulge;
    KvGePoint3d middle;  // the arc's point halfway
    double radius;
  };
  // Chord (1,0)-(-1,0): bulge 1 is the upper half circle counter-clockwise, -1 the lower one; 0.5 a
  // flatter arc (sagitta 0.5, radius 1.25).
  const Case cases[] = {{1.0, {0, 1, 0}, 1.0}, {-1.0, {0, -1, 0}, 1.0}, {0.5, {0, 0.5, 0}, 1.25}};
  for (const Case& c : cases) {
    KvGeCircArc3d arc;
    ASSERT_TRUE(KVSGeomMakeArc({1, 0, 0}, {-1, 0, 0}, c.bulge, arc)) << c.bulge;
    ExpectNear(arc.startPoint(), {1, 0, 0}, "start");
    ExpectNear(arc.endPoint(), {-1, 0, 0}, "end");
    // Start and end are the same for bulge 1 and -1, so only the point at the middle angle tells
    // the side. Going from (1,0) to (-1,0) a positive bulge lies to the right of the direction of
    // travel, here at positive y.
    ExpectNear(arc.evalPoint((arc.startAng() + arc.endAng()) / 2), c.middle, "middle");
    EXPECT_NEAR(arc.radius(), c.radius, 1e-12);
  }
  // The values differ from what the calls below would produce, so a refused call that still wrote
  // to the arc would show.
  KvGeCircArc3d untouched(KvGePoint3d(5, 5, 5), KvGeVector3d(0, 0, 1), 2.0);
  const KvGeCircArc3d before = untouched;
  // The radius is half the chord times (1 + b²) / 2b, so a bulge of 0 has no finite radius.
  EXPECT_FALSE(KVSGeomMakeArc({0, 0, 0}, {1, 0, 0}, 0.0, untouched)) << "a straight segment";
  EXPECT_FALSE(KVSGeomMakeArc({1, 1, 0}, {1, 1, 0}, 1.0, untouched)) << "coincident ends";
  // NaN compares unequal to everything, so a test for a zero bulge does not catch it.
  EXPECT_FALSE(KVSGeomMakeArc({0, 0, 0}, {1, 0, 0}, std::nan(""), untouched));
  // A zero normal names no plane for the arc to lie in.
  EXPECT_FALSE(KVSGeomMakeArc({0, 0, 0}, {1, 0, 0}, 1.0, untouched, KvGeVector3d(0, 0, 0)));
  EXPECT_TRUE(untouched.isEqualTo(before));
}

// Seen along -Z the segment (0,2,-100)-(10,2,-100) lies 2 from the line through (5,0,0); the segment
// (0,-3,0)-(10,-3,0) is nearer in space but 3 across the view, so the view picks segment 1.
TEST(KvTypHits, NearestSegmentToAViewLineMeasuresAcrossTheLine) {
  // Segment i runs from vertex i to vertex i + 1. Seen along Z from (5,0), segment 0 is 3 away,
  // segment 1 at x 10 is 5 away and segment 2 is 2 away.
  kvsPline3d pline;
  pline.addVertex({0, -3, 0});
  pline.addVertex({10, -3, 0});
  pline.addVertex({10, 2, -100});
  pline.addVertex({0, 2, -100});
  EXPECT_EQ(pline.getNearestSegment(KvGePoint3d(5, 0, 0)), 0) << "nearest in space";
  EXPECT_EQ(pline.getNearestSegment(KvGeLine3d({5, 0, 0}, {0, 0, -1})), 2);
  EXPECT_EQ(pline.getNearestSegment(KvGeLine3d({5, 0, 0}, {0, 0, 0})), -1) << "no direction";
  // An empty polyline has no segment to name and answers -1, as a line without direction does.
  EXPECT_EQ(kvsPline3d().getNearestSegment(KvGeLine3d({5, 0, 0}, {0, 0, -1})), -1);
  // An arc segment bulging towards the line wins over a straight one further away.
  kvsPline3d arcs;
  arcs.addVertex({-1, 5, 0}, 1.0);  // counter-clockwise half circle about (0,5) through (0,4)
  arcs.addVertex({1, 5, 0});
  arcs.addVertex({1, 8, 0});
  // The line passes 0.2 from the arc's lowest point (0,4), while the nearest point of segment 1 is
  // its end (1,5), about 1.28 away.
  EXPECT_EQ(arcs.getNearestSegment(KvGeLine3d({0, 4.2, 0}, {0, 0, 1})), 0);
}

// Two unit squares, one at z 0 and one at z -5 below it, as a face list; and a 3×3 grid at z 2.
kvsMesh TwoSquares() {
  kvsMesh mesh;
  const KvGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, -5}, {1, 0, -5}, {1, 1, -5}, {0, 1, -5}};
  for (const KvGePoint3d& p : points) mesh.vertices.Add(p);
  // Each face is a count followed by that many vertex indices: 4, then 0 1 2 3, and 4, then 4 7 6
  // 5. The second square runs the other way round, which turns its normal to -Z.
  for (std::int32_t v : {4, 0, 1, 2, 3, 4, 4, 7, 6, 5}) mesh.faces.Add(v);
  return mesh;
}

TEST(KvTypHits, LineMeetsTheMeshAtItsFirstCrossing) {
  KvGePoint3d point;
  KvGeVector3d normal;
  ASSERT_TRUE(kvsIntersectLineAndMesh(TwoSquares(), KvGeLine3d({0.25, 0.75, 10}, {0, 0, -1}), point, normal));
  ExpectNear(point, {0.25, 0.75, 0}, "the upper square comes first along -Z");
  EXPECT_NEAR(normal.z, 1.0, 1e-12);
  // Both squares lie behind the line's base point at z 10, at -10 and -15 along the direction. The
  // line is endless both ways, so the smaller value, -15, comes first and gives z -5.
  ASSERT_TRUE(kvsIntersectLineAndMesh(TwoSquares(), KvGeLine3d({0.25, 0.75, 10}, {0, 0, 1}), point, normal));
  ExpectNear(point, {0.25, 0.75, -5}, "looking up the lower one comes first");
  EXPECT_NEAR(normal.z, -1.0, 1e-12) << "its vertex order faces down";

  kvsMesh grid;
  // With rows and columns set the mesh needs no face list: the vertices are stored row by row, so
  // row r and column c is vertex 3r + c.
  grid.rows = 3;
  grid.columns = 3;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) grid.vertices.Add(KvGePoint3d(c, r, 2));
  // (1.5,1.5) falls in the quad between rows 1 and 2 and columns 1 and 2, which has the vertices
  // 4, 5, 7 and 8.
  ASSERT_TRUE(kvsIntersectLineAndMesh(grid, KvGeLine3d({1.5, 1.5, 0}, {0, 0, -1}), point, normal));
  ExpectNear(point, {1.5, 1.5, 2}, "the grid's last quad");

  const KvGePoint3d before(7, 7, 7);
  point = before;
  EXPECT_FALSE(kvsIntersectLineAndMesh(TwoSquares(), KvGeLine3d({3, 3, 0}, {0, 0, -1}), point, normal));
  EXPECT_FALSE(kvsIntersectLineAndMesh(TwoSquares(), KvGeLine3d({0.5, 0.5, 1}, {1, 0, 0}), point, normal))
      << "parallel to every face";
  kvsMesh broken = TwoSquares();
  // Entry 0 is the count of the first face, so entry 1 is its first vertex index, and 99 is beyond
  // the eight vertices. The line would still cross the second, intact square, so the miss shows
  // that the whole mesh is refused.
  broken.faces[1] = 99;
  EXPECT_FALSE(kvsIntersectLineAndMesh(broken, KvGeLine3d({0.25, 0.75, 10}, {0, 0, -1}), point, normal))
      << "an index outside the vertices: the mesh is refused";
  ExpectNear(point, before, "unchanged on a miss");
}

// A mesh-based platform object as a test registers it.
class MeshProbe : public IKv3dMeshBased {
 public:
  // The test has to set the id before RegisterObject, because the object is looked up by it later.
  kvsWorkID id;
  kvsMesh mesh = TwoSquares();
  KvsEntityGeometry edge{KvGeLineSeg3d({0, 0, 0}, {1, 0, 0})};
  const kvsWorkID& getWorkID() override { return id; }
  HRESULT Get3dMesh(kvsMesh& answer) override {
    answer = mesh;
    return S_OK;
  }
  HRESULT GetSubentGeometry(std::int64_t marker, KvsEntityGeometry& geometry) override {
    // A marker other than 6 fails and leaves geometry as it was, so clearing it is up to the
    // calling function.
    if (marker != 6) return E_FAIL;
    geometry = edge;
    return S_OK;
  }
  // Only the mesh interface is answered here; other requests go on to the base class.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (riid != IID_IKv3dMeshBased) return IKvObject::QueryInterface(riid, ppv);
    *ppv = static_cast<IKv3dMeshBased*>(this);
    // A pointer handed out by QueryInterface carries a reference of its own, which the caller
    // releases.
    AddRef();
    return S_OK;
  }
};

// This object does not answer the mesh interface, so a lookup by its id finds an object but no
// mesh.
class Plain : public virtual IKvObject {
 public:
  kvsWorkID id;
  const kvsWorkID& getWorkID() override { return id; }
};

TEST(KvTypHits, MeshBasedObjectsAnswerByWorkId) {
  auto* probe = new MeshProbe;
  probe->id = Id(1);
  auto* plain = new Plain;
  plain->id = Id(2);
  ASSERT_EQ(gpKvObjManager->RegisterObject(probe), S_OK);
  ASSERT_EQ(gpKvObjManager->RegisterObject(plain), S_OK);

  KvGePoint3d point;
  KvGeVector3d normal;
  const KvGeLine3d down({0.5, 0.5, 3}, {0, 0, -1});
  // The function gets only the work id, so the mesh has to come from the registered object.
  EXPECT_TRUE(kvsIntersectLineAnd3dMeshEnt(Id(1), down, point, normal));
  ExpectNear(point, {0.5, 0.5, 0}, "through the registered object's mesh");
  EXPECT_FALSE(kvsIntersectLineAnd3dMeshEnt(Id(2), down, point, normal)) << "no mesh-based object";
  EXPECT_FALSE(kvsIntersectLineAnd3dMeshEnt(Id(3), down, point, normal)) << "unknown id";

  KvsEntityGeometry geometry;
  EXPECT_EQ(kvsGetGeomFor3dMeshBasedObj_ocs(Id(1), 6, geometry), S_OK);
  EXPECT_EQ(geometry.geometryType(), KvsEntityGeometry::kLine);
  EXPECT_EQ(kvsGetGeomFor3dMeshBasedObj_ocs(Id(1), 5, geometry), E_FAIL);
  // geometry still held the line of the successful call, so being null shows that a failing call
  // clears it.
  EXPECT_TRUE(geometry.isNull());
  EXPECT_EQ(kvsGetGeomFor3dMeshBasedObj_ocs(Id(2), 6, geometry), E_FAIL);

  kvHitBase hit;
  hit.objectId = Id(1);
  // The marker is 5, which splits into index 1 and kind 1.
  hit.setMarker(1 * 4 + 1);  // face 1: the lower square
  Kv3dImage* image = nullptr;
  ASSERT_EQ(kvsGet3dImageFrom3dHit(hit, &image), S_OK);
  ASSERT_NE(image, nullptr);
  // The mesh has eight vertices; the image holds just the four of the hit face.
  EXPECT_EQ(image->vertices().GetSize(), 4);
  EXPECT_EQ(image->faceList().GetSize(), 8) << "two triangles of three indices and their counts";
  KvGePoint3d low, high;
  // Both ends of the box at z -5 prove that the image shows the second square and not the first.
  image->boundBlock().getMinMaxPoints(low, high);
  EXPECT_NEAR(low.z, -5.0, 1e-12);
  EXPECT_NEAR(high.z, -5.0, 1e-12);
  image->Release();
  hit.setMarker(2 * 4 + 1);
  EXPECT_EQ(kvsGet3dImageFrom3dHit(hit, &image), E_FAIL) << "no third face";
  // image still held the pointer released above, so the failing call has to set it to null;
  // otherwise a caller could release it twice.
  EXPECT_EQ(image, nullptr);
  hit.setMarker(0 * 4 + 2);
  EXPECT_EQ(kvsGet3dImageFrom3dHit(hit, &image), E_FAIL) << "an edge hit has no face image";
}

TEST(KvTypHits, MarkerGivesKindAndIndex) {
  kvHitBase hit;
  // The marker is 30: the remainder by 4 is the kind 2 and the quotient is the index 7.
  hit.setMarker(4 * 7 + 2);
  EXPECT_EQ(hit.subentKind, 2);
  EXPECT_EQ(hit.subentIndex, 7);
  // This value is not split. Plain arithmetic would give kind 3, yet marker, kind and index all
  // read 0.
  hit.setMarker(0x7F7F7F7F);
  EXPECT_EQ(hit.marker, 0);
  EXPECT_EQ(hit.subentKind, 0);
  EXPECT_EQ(hit.subentIndex, 0);
}

// Kind and index are set directly, without a marker. The sort test uses the index as a label to
// read the order back.
kvHitBase Hit(const KvGePoint3d& point, std::int32_t kind, std::int32_t index) {
  kvHitBase hit;
  hit.point = point;
  hit.subentKind = kind;
  hit.subentIndex = index;
  return hit;
}

// Depth along the look direction decides beyond the tolerance; within it vertex, edge, face.
TEST(KvTypHits, HitsSortByDepthThenByKindWithinTheTolerance) {
  struct Case {
    const char* name;
    double tolerance;
    KvGeVector3d look;
    std::vector<kvHitBase> hits;
    std::vector<std::int32_t> order;  // subentIndex values in the sorted order
  };
  // Kind 3 is a vertex, 2 an edge and 1 a face. In the third case the depths differ by 0.2, less
  // than 0.5, so the edge at z 1 goes before the face at z 1.2; with a tolerance of 0.1 the nearer
  // face goes before even a vertex. In the vertex case the hit of kind 0 comes last although it is
  // the nearest.
  const Case cases[] = {
      {"depth along -Z: higher first", 0.1, {0, 0, -1},
       {Hit({0, 0, 1}, 1, 0), Hit({0, 0, 5}, 1, 1), Hit({0, 0, 3}, 1, 2)}, {1, 2, 0}},
      {"looking up reverses it", 0.1, {0, 0, 1},
       {Hit({0, 0, 1}, 1, 0), Hit({0, 0, 5}, 1, 1), Hit({0, 0, 3}, 1, 2)}, {0, 2, 1}},
      {"within the tolerance an edge beats a nearer face", 0.5, {0, 0, -1},
       {Hit({0, 0, 1.2}, 1, 0), Hit({0, 0, 1}, 2, 1)}, {1, 0}},
      {"a vertex beats an edge", 0.5, {0, 0, -1},
       {Hit({0, 0, 1}, 2, 0), Hit({0, 0, 1.1}, 0, 3), Hit({0, 0, 1}, 3, 1)}, {1, 0, 3}},
      {"beyond the tolerance depth wins", 0.1, {0, 0, -1},
       {Hit({0, 0, 1.2}, 1, 0), Hit({0, 0, 1}, 3, 1)}, {0, 1}},
      {"equal hits keep their order", 0.1, {0, 0, -1},
       {Hit({5, 0, 1}, 1, 0), Hit({0, 0, 1}, 1, 1), Hit({0, 9, 1}, 1, 2)}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    // Tolerance and look direction belong to the class and not to a hit, so they have to be set
    // before the sort and stay in force afterwards.
    kvHitBase::setHitTolerance(c.tolerance);
    kvHitBase::setLookDirection(c.look);
    KvsArray<kvHitBase> hits;
    for (const kvHitBase& hit : c.hits) hits.Add(hit);
    kvHitBase::sort(hits);
    std::vector<std::int32_t> order;
    for (int i = 0; i < hits.GetSize(); ++i) order.push_back(hits[i].subentIndex);
    EXPECT_EQ(order, c.order) << c.name;
  }
  // Set again so that the comparisons below do not depend on which case ran last.
  kvHitBase::setHitTolerance(0.1);
  kvHitBase::setLookDirection({0, 0, -1});
  // Equal means that neither sorts before the other: the depths are 0.05 apart, within 0.1, the
  // kinds match, and the index does not count.
  EXPECT_TRUE(Hit({0, 0, 1}, 1, 0) == Hit({0, 0, 1.05}, 1, 1));
  // Less means nearer to the viewer: looking down -Z, z 2 is met before z 1.
  EXPECT_TRUE(Hit({0, 0, 2}, 1, 0) < Hit({0, 0, 1}, 1, 1));
  EXPECT_TRUE(Hit({0, 0, 1}, 1, 0) > Hit({0, 0, 2}, 1, 1));
}

TEST(KvTypHits, AreaManagerAnswersTheLastAreaHoldingThePoint) {
  // The second area lies inside the first and is added later, so it wins where both hold the
  // point.
  fakes::areaManager().addArea(Id(1), 0, 0, 10, 10);
  fakes::areaManager().addArea(Id(2), 5, 5, 8, 8);
  struct Case {
    KvGePoint3d point;
    HRESULT answer;
    kvsWorkID area;
  };
  // (8,8) and (10,0) lie on the borders, which count as inside, and the z of 3 in the second case
  // plays no part.
  const Case cases[] = {{{1, 1, 0}, S_OK, Id(1)}, {{6, 6, 3}, S_OK, Id(2)}, {{8, 8, 0}, S_OK, Id(2)},
                        {{10, 0, 0}, S_OK, Id(1)}, {{11, 0, 0}, S_FALSE, kvsWorkID()}};
  for (const Case& c : cases) {
    // The preset id matches no area, so the check also shows that a miss writes a null id.
    kvsWorkID area = Id(9);
    EXPECT_EQ(gpKvAreaManager->GetAreaAtPoint(c.point, area), c.answer);
    EXPECT_EQ(area, c.area);
  }
  EXPECT_EQ(kvs::testing::journal("kvtyp.area").lines().front(), "GetAreaAtPoint 1,1,0");
  // The point outside both areas is recorded as well, which makes five.
  EXPECT_EQ(fakes::areaManager().asked().size(), 5u);
}

TEST(KvTypHits, SettableAnswersOfTheManagers) {
  const CLSID meshClass = {0x00000009, 0x7E57, 0xAAAA, {0xAA, 0xAA, 0x05, 0x0B, 0, 0, 0, 0}};
  EXPECT_EQ(gpKvObjManager->GetClassFlags(meshClass), 0u);
  fakes::objManager().setClassFlags(meshClass, KVS_CLASS_FLAG_MESH_BASED);
  EXPECT_EQ(gpKvObjManager->GetClassFlags(meshClass), KVS_CLASS_FLAG_MESH_BASED);

  fakes::subentIdent().setSubentIdByMarker(Id(1), 9, 10, Id(5));
  kvsWorkID subent = Id(9);
  EXPECT_EQ(gpKvSubentIdent->getSubentIdByMarker(Id(1), 9, 10, subent), S_OK);
  EXPECT_EQ(subent, Id(5));
  EXPECT_EQ(gpKvSubentIdent->getSubentIdByMarker(Id(1), 9, 11, subent), S_FALSE) << "another code";
  // subent held Id(5) from the call before, so a miss clears it.
  EXPECT_TRUE(subent.isNull());
  ASSERT_EQ(fakes::subentIdent().markerAsked().size(), 2u);
  // Misses are recorded too: entry 1 is the second question, the one with code 11.
  EXPECT_EQ(fakes::subentIdent().markerAsked()[1].code, 11);

  auto* document = reinterpret_cast<IKvDocument*>(&subent);  // an address only, never used
  fakes::defParams().setDocumentParam(document, 1051, 1);
  // The value is stored for one document and answers only once SetDocument has made that document
  // the current one.
  EXPECT_FALSE(gpKvDefParamManager->GetDefParam(1051, 0, 0)) << "not while another document is set";
  gpKvDefParamManager->SetDocument(document);
  EXPECT_TRUE(gpKvDefParamManager->GetDefParam(1051, 0, 0));
  EXPECT_EQ(gpKvDefParamManager->getDefParam(1051, 0, nullptr), 1);

  EXPECT_FALSE(gp3dSite->IsActive());
  EXPECT_FALSE(gp3dSite->IsNestedAllowed());
  fakes::site3d().setActive(true);
  fakes::site3d().setNestedAllowed(true);
  EXPECT_TRUE(gp3dSite->IsActive() && gp3dSite->IsNestedAllowed());
}

}  // namespace KVS_UNITY_ID
}  // namespace
