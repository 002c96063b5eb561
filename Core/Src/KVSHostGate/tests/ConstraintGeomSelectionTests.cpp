// Constraint geometry selection: the edges and vertex of operands over a small drawing, the nearest
// edge and vertex with their ties, operands in nested block references, the selection of one to three
// operands, and the linear edge data.
#include "ConstraintGeomFixture.h"

#include "Constraints2d/ConstraintGeomSelection.h"
#include "Constraints2d/ConstraintSubentGeometry.h"

#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypInputTesting.h>
#include <gmock/gmock.h>

#include <functional>
#include <limits>
#include <memory>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::ConstraintGeomTest;
using testing::ElementsAre;
using testing::IsEmpty;

// The distance the edges-and-vertex search is expected to report when it gets no point. The
// closest-edge and closest-vertex calls report 1.1e50 in that case, so the two values are not
// interchangeable.
constexpr double kMax = std::numeric_limits<double>::max();
constexpr AcDb::SubentType kEdge = AcDb::kEdgeSubentType;
constexpr AcDb::SubentType kVertex = AcDb::kVertexSubentType;

// Adds nothing to the fixture but gives these tests a suite name of their own. SetUp runs anew for
// each test, so ids and drawing changes never carry over from one test to the next.
class ConstraintSelectionTest : public ConstraintGeomTest {};

// Operand to edges and vertex: the paths, distances and vertex position of each case.
TEST_F(ConstraintSelectionTest, EdgesAndVertexOfOperands) {
  const KvGePoint3d none = Unknown();
  struct Row {
    const char* name;
    AcDbObjectId entity;
    KvGePoint3d point;
    // Zero-based polyline segment, or -1 for none. Edge paths count from 1, so index 2 on m_poly
    // is expected as edge 3.
    int idx;
    HRESULT hr;
    // Compared in order, so a shared vertex must list the lower-numbered edge first.
    std::vector<std::pair<AcDb::SubentType, int>> edges;  // on the same entity
    int vertex;                                           // 0: none
    double edgeDist, vtxDist;
  };
  // The vertex tolerance lies between 5e-7, which still counts as on the vertex, and 1e-5, which
  // does not. For (21,15) with index 0 the edge is the nearest of all, segment 2 at x = 20,
  // distance 1. The vertex distance is measured to the ends of segment 0 only: (10,10) gives
  // hypot(11,5), although (20,10) is nearer. An index past the end fails on m_poly, but a
  // one-segment polyline accepts 7.
  const Row rows[] = {
      {"line without point", m_line, none, -1, S_OK, {{kEdge, 1}}, 0, kMax, kMax},
      {"polyline without point, index 2", m_poly, none, 2, S_OK, {{kEdge, 3}}, 0, kMax, kMax},
      {"polyline, index past the end", m_poly, none, 3, E_FAIL, {}, 0, kMax, kMax},
      {"one-segment polyline, any index", m_poly1, none, 7, S_OK, {{kEdge, 1}}, 0, kMax, kMax},
      {"point entity without point", m_point, none, -1, S_OK, {}, 1, kMax, kMax},
      {"shared vertex, no index", m_poly, {10, 10 + 5e-7, 0}, -1, S_OK,
       {{kEdge, 1}, {kEdge, 2}}, 2, 5e-7, 5e-7},
      {"shared vertex, index 1", m_poly, {10, 10 + 5e-7, 0}, 1, S_OK, {{kEdge, 2}}, 2, 5e-7,
       5e-7},
      {"1e-5 from a vertex", m_poly, {10 - 1e-5, 10, 0}, -1, S_OK, {{kEdge, 1}}, 0, 0, 1e-5},
      {"no vertex, index of another segment", m_poly, {21, 15, 0}, 0, S_OK, {{kEdge, 3}}, 0, 1,
       std::hypot(11.0, 5.0)},
      {"line, between its ends", m_line, {5, 1, 0}, -1, S_OK, {{kEdge, 1}}, 0, 1,
       std::hypot(5.0, 1.0)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AcDbObjectId entity = row.entity;
    AcDbFullSubentPathList edges;
    AcDbFullSubentPath vertex;
    double edgeDist = 0, vtxDist = 0;
    KvGePoint3d position;
    EXPECT_EQ(_s_util_getEdgesAndVertexSubEntPaths(Simple(entity), row.point, row.idx, 0, edges, vertex, &edgeDist,
                                                   &vtxDist, &position),
              row.hr);
    // A failing row checks the result code only; its remaining columns are fillers and say nothing
    // about the outputs.
    if (FAILED(row.hr)) continue;
    std::vector<std::string> expected;
    for (const auto& [type, index] : row.edges) expected.push_back(Path(entity, type, index));
    EXPECT_EQ(Texts(edges), expected);
    // A path whose subentity type is not a vertex counts as no vertex, and both sides then become
    // the empty text.
    EXPECT_EQ(vertex.subentId().type() == kVertex ? Text(vertex) : "",
              row.vertex ? Path(entity, kVertex, row.vertex) : "");
    // The tolerance is 1e-9 for ordinary distances. For kMax it grows to about 0.18, which is
    // still far below the spacing of doubles at that size, so the comparison is in effect exact.
    EXPECT_NEAR(edgeDist, row.edgeDist, 1e-9 * std::max(1.0, row.edgeDist / 1e300));
    EXPECT_NEAR(vtxDist, row.vtxDist, 1e-9 * std::max(1.0, row.vtxDist / 1e300));
    // Without a point, a single vertex gives its own position; otherwise a position comes only with a point.
    if (isPointUnknown(row.point) && row.vertex)
      EXPECT_TRUE(position.isEqualTo(KvGePoint3d(50, 50, 0)));
    else
      EXPECT_EQ(isPointUnknown(position), isPointUnknown(row.point));
  }
}

// The nearest edge and vertex: distances without a point, the end positions, the failures and their
// log lines, ties, and curves that are skipped.
TEST_F(ConstraintSelectionTest, ClosestEdgeAndVertex) {
  AcDbFullSubentPath path;
  double dist = 0;
  KvGePoint3d start, end;
  // With no point the call succeeds only because the line has a single edge; m_poly, with three,
  // fails in the table below.
  ASSERT_EQ(_s_util_getClosestEdgeSubEntPath(Simple(m_line), Unknown(), -1, path, &dist, &start, &end), S_OK);
  EXPECT_EQ(Text(path), Path(m_line, kEdge, 1));
  EXPECT_EQ(dist, 1.1e50);
  EXPECT_EQ(start, KvGePoint3d(0, 0, 0));
  EXPECT_EQ(end, KvGePoint3d(10, 0, 0));

  // Ties: the later edge (the shared vertex lies on both segments), the later vertex.
  ASSERT_EQ(_s_util_getClosestEdgeSubEntPath(Simple(m_poly), KvGePoint3d(10, 10, 0), -1, path, &dist), S_OK);
  EXPECT_EQ(Text(path), Path(m_poly, kEdge, 2));
  // The point (5,0,0) is 5 away from both ends of the line, so only the tie rule decides.
  ASSERT_EQ(_s_util_getClosestVertexSubEntPath(Simple(m_line), KvGePoint3d(5, 0, 0), path, &dist), S_OK);
  EXPECT_EQ(Text(path), Path(m_line, kVertex, 2));
  EXPECT_DOUBLE_EQ(dist, 5);
  // The edges-and-vertex search keeps the first of two equal vertices.
  AcDbFullSubentPathList edges;
  KvGePoint3d position;
  ASSERT_EQ(_s_util_getEdgesAndVertexSubEntPaths(Simple(m_line), KvGePoint3d(5, 0, 0), -1, 0, edges, path, nullptr,
                                                 nullptr, &position),
            S_OK);
  // This is the position of vertex 1, while the closest-vertex call above answered vertex 2 at
  // (10,0,0) for the same point.
  EXPECT_EQ(position, KvGePoint3d(0, 0, 0));

  // A point picked on the circle's centre: its one vertex.
  ASSERT_EQ(_s_util_getClosestVertexSubEntPath(Simple(m_circle), Unknown(), path, &dist), S_OK);
  // The circle's only vertex path has index 3, not 1, so code must not assume that vertex numbers
  // start at 1 for every curve.
  EXPECT_EQ(Text(path), Path(m_circle, kVertex, 3));
  EXPECT_EQ(dist, 1.1e50);

  struct Failure {
    const char* name;
    // Kept as a callable so that the log is counted just before the call is made, not while the
    // table is being built.
    std::function<HRESULT()> call;
    HRESULT hr;
    std::vector<std::string> lines;
  };
  // One NaN coordinate makes the distance NaN, which never compares as smaller, so no edge is
  // chosen and the call ends at its idxMin<0 check.
  const KvGePoint3d nan(std::nan(""), 0, 0);
  // The log lines quote the failed condition literally, with its spacing, so rewording such a
  // condition in the selection code breaks these rows. As an example, m_poly has three segments,
  // so index 3 trips idxPolylineSeg >= ne.
  const Failure failures[] = {
      {"no edge, no point (not logged)",
       [&] { return _s_util_getClosestEdgeSubEntPath(Simple(m_point), Unknown(), -1, path); }, E_INVALIDARG, {}},
      {"polyline index past the end",
       [&] { return _s_util_getClosestEdgeSubEntPath(Simple(m_poly), Unknown(), 3, path); }, E_FAIL,
       {"ERROR(80004005) 'RETERRIF marco, expr: idxPolylineSeg >= ne '"}},
      {"several edges, no index", [&] { return _s_util_getClosestEdgeSubEntPath(Simple(m_poly), Unknown(), -1, path); },
       E_FAIL, {"ERROR(80004005) 'RETERRIF marco, expr: ne != 1 '"}},
      {"degenerate curve skipped",
       [&] { return _s_util_getClosestEdgeSubEntPath(Simple(m_zero), KvGePoint3d(5, 5, 0), -1, path); }, E_FAIL,
       {"ERROR(80004005) 'RETERRIF marco, expr: idxMin<0 '"}},
      {"distance not a number skipped",
       [&] { return _s_util_getClosestEdgeSubEntPath(Simple(m_line), nan, -1, path); }, E_FAIL,
       {"ERROR(80004005) 'RETERRIF marco, expr: idxMin<0 '"}},
      {"no vertex", [&] { return _s_util_getClosestVertexSubEntPath(Simple(m_spline), Unknown(), path); },
       E_INVALIDARG, {"ERROR(80070057) 'RETERRIF marco, expr: entVtxPaths.length() == 0 '"}},
      {"several vertices, no point", [&] { return _s_util_getClosestVertexSubEntPath(Simple(m_line), Unknown(), path); },
       E_FAIL, {"ERROR(80004005) 'RETERRIF marco, expr: nv != 1 '"}},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.name);
    const std::size_t lines = MonitorLines().size();
    EXPECT_EQ(failure.call(), failure.hr);
    std::vector<std::string> logged = LinesSince(lines);
    EXPECT_EQ(logged, failure.lines);
  }
}

// An operand in a block inserted in another block: measured through both block transforms, the path the
// whole chain, the geometry in world coordinates.
TEST_F(ConstraintSelectionTest, NestedBlockOperand) {
  const kvsComplexWorkID id = NestedId();
  AcDbObjectIdArray chain;
  // Ids run from the outermost reference down to the line, the same order as in NestedId; another
  // order would give a different path text.
  for (const AcDbObjectId& hostId : {m_outerRef, m_innerRef, m_nestedLine}) chain.append(hostId);
  const std::string edgeText = Text(AcDbFullSubentPath(chain, AcDbSubentId(kEdge, 1)));

  AcDbFullSubentPathList edges;
  AcDbFullSubentPath vertex;
  double edgeDist = 0, vtxDist = 0;
  KvGePoint3d position;
  // The world line stands at x = 101 from y = 0 to 1, so this point is 0.5 from its middle and
  // hypot(0.5, 0.5) from both ends.
  ASSERT_EQ(_s_util_getEdgesAndVertexSubEntPaths(id, KvGePoint3d(101.5, 0.5, 0), -1, 0, edges, vertex, &edgeDist,
                                                 &vtxDist, &position),
            S_OK);
  EXPECT_THAT(Texts(edges), ElementsAre(edgeText));
  EXPECT_NEAR(edgeDist, 0.5, 1e-12);
  EXPECT_NEAR(vtxDist, std::hypot(0.5, 0.5), 1e-12);
  // Both ends are equally far, and the quarter turn is not exact in floating point, so rounding
  // may tip the tie either way and both ends are accepted.
  EXPECT_TRUE(position.isEqualTo(KvGePoint3d(101, 0, 0), KvGeTol()) || position.isEqualTo(KvGePoint3d(101, 1, 0)));

  // The line's end (1,0) turns to (0,1), moves to (1,1) in block O and to (101,1) in the world, so
  // this point must hit vertex 2.
  ASSERT_EQ(_s_util_getEdgesAndVertexSubEntPaths(id, KvGePoint3d(101, 1, 0), -1, 0, edges, vertex, nullptr, nullptr,
                                                 &position),
            S_OK);
  EXPECT_EQ(Text(vertex), Text(AcDbFullSubentPath(chain, AcDbSubentId(kVertex, 2))));
  EXPECT_THAT(Texts(edges), ElementsAre(edgeText));
  EXPECT_TRUE(position.isEqualTo(KvGePoint3d(101, 1, 0)));

  // The caller owns the returned curve and must delete it; the same goes for the geometry returned
  // for the vertex below.
  const std::unique_ptr<AcGeCurve3d> curve(_s_util_getEdgeCurve(id, edges[0]));
  ASSERT_TRUE(curve);
  ASSERT_EQ(curve->type(), AcGe::kLineSeg3d);
  AcGePoint3d start, end;
  ASSERT_TRUE(curve->hasStartPoint(start) && curve->hasEndPoint(end));
  EXPECT_TRUE(start.isEqualTo(AcGePoint3d(101, 0, 0)));
  EXPECT_TRUE(end.isEqualTo(AcGePoint3d(101, 1, 0)));
  const std::unique_ptr<AcGeEntity3d> point(_s_util_getSubentGeometry(id, vertex));
  ASSERT_TRUE(point);
  // This check has to come before the static_cast below, which is valid only for a position
  // entity.
  ASSERT_EQ(point->type(), AcGe::kPosition3d);
  EXPECT_TRUE(static_cast<AcGePosition3d*>(point.get())->point().isEqualTo(AcGePoint3d(101, 1, 0)));
}

// Selection of one to three operands, and the preparation of two operands picked at both ends of a line
// or at the same vertex twice.
TEST_F(ConstraintSelectionTest, SelectionOfOperands) {
  AcDbFullSubentPathList add, ctr;
  ASSERT_EQ(_s_util_prepareGeom2(Simple(m_line), KvGePoint3d(0, 0, 0), -1, Simple(m_line), KvGePoint3d(10, 0, 0), -1,
                                 add, ctr),
            S_OK);
  // Both picks lead to the same edge, which is listed once, while the constrained list keeps both
  // vertices in the order of the picks.
  EXPECT_THAT(Texts(add), ElementsAre(Path(m_line, kEdge, 1)));
  EXPECT_THAT(Texts(ctr), ElementsAre(Path(m_line, kVertex, 1), Path(m_line, kVertex, 2)));
  const std::size_t lines = MonitorLines().size();
  // The second point is only 1e-7 off the first, within the vertex tolerance, so both picks
  // resolve to vertex 1 and the pair is refused.
  EXPECT_EQ(_s_util_prepareGeom2(Simple(m_line), KvGePoint3d(0, 0, 0), -1, Simple(m_line), KvGePoint3d(0, 0, 1e-7),
                                 -1, add, ctr),
            E_INVALIDARG);
  EXPECT_THAT(LinesSince(lines), testing::Contains(testing::HasSubstr("vertexPath1 == vertexPath2")));

  const auto edges = [](std::initializer_list<AcDbFullSubentPath> paths) {
    AcDbFullSubentPathList list;
    for (const AcDbFullSubentPath& path : paths) list.append(path);
    return list;
  };
  // A default path stands for an operand with no vertex.
  const AcDbFullSubentPath none;
  const AcDbFullSubentPath l1(m_line, kVertex, 1), l2(m_line, kVertex, 2), lE(m_line, kEdge, 1);
  const AcDbFullSubentPath a1(m_arc, kVertex, 1), a2(m_arc, kVertex, 2), a3(m_arc, kVertex, 3), aE(m_arc, kEdge, 1);
  const AcDbFullSubentPath cE(m_circle, kEdge, 1);
  struct Row {
    const char* name;
    AcDbFullSubentPath v1, v2, v3;
    AcDbFullSubentPathList e1, e2, e3;
    std::vector<std::string> add, ctr;
  };
  // The first list collects the operands' edges in order of first appearance without repeats. The
  // second holds one entry for each operand: its vertex if it has one, otherwise its edge. With
  // l1, none, l2 that gives lE, aE and l1, aE, l2.
  const Row rows[] = {
      {"V1 V2 V3 on a common edge", a1, a2, a3, edges({aE}), edges({aE}), edges({aE}), {Text(aE)},
       {Text(a1), Text(a2), Text(a3)}},
      {"V1 V3 without V2", l1, none, l2, edges({lE}), edges({aE}), edges({lE}), {Text(lE), Text(aE)},
       {Text(l1), Text(aE), Text(l2)}},
      {"V2 V3", none, l1, l2, edges({aE}), edges({lE}), edges({lE}), {Text(aE), Text(lE)},
       {Text(aE), Text(l1), Text(l2)}},
      {"no vertex", none, none, none, edges({lE}), edges({aE}), edges({cE}), {Text(lE), Text(aE), Text(cE)},
       {Text(lE), Text(aE), Text(cE)}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The same two lists serve every row and are not emptied here, so the call itself must replace
    // what an earlier one left in them.
    ASSERT_EQ(_s_util_selectGeom3(row.v1, row.e1, row.v2, row.e2, row.v3, row.e3, add, ctr), S_OK);
    EXPECT_EQ(Texts(add), row.add);
    EXPECT_EQ(Texts(ctr), row.ctr);
  }
  // The repeated vertex is found even though the operands sharing it, the first and the third, are
  // not neighbours.
  EXPECT_EQ(_s_util_selectGeom3(l1, edges({lE}), none, edges({aE}), l1, edges({lE}), add, ctr), E_INVALIDARG);
  // An operand with neither a vertex nor an edge leaves nothing to select.
  EXPECT_EQ(_s_util_selectGeom1(none, AcDbFullSubentPathList(), add, ctr), E_INVALIDARG);
}

// The ends of a line's edge; an arc is refused; the curve is freed either way.
TEST_F(ConstraintSelectionTest, LinearEdgeData) {
  kvs::testing::host::checkHeapBlocksAtEnd();
  AcDbFullSubentPath path;
  KvGePoint3d start, end;
  ASSERT_EQ(_s_util_getLinearEdgeData(NestedId(), Unknown(), -1, path, start, end), S_OK);
  EXPECT_TRUE(start.isEqualTo(KvGePoint3d(101, 0, 0)));
  EXPECT_TRUE(end.isEqualTo(KvGePoint3d(101, 1, 0)));
  // The arc has a single edge, so finding the edge works without a point; it is the type of the
  // curve that gets it refused.
  EXPECT_EQ(_s_util_getLinearEdgeData(Simple(m_arc), Unknown(), -1, path, start, end), E_INVALIDARG);
  // An operand without edges ends in an exception here, whereas the closest-edge call returns
  // E_INVALIDARG for the same point entity. Callers have to be ready for both kinds of failure.
  EXPECT_THROW(_s_util_getLinearEdgeData(Simple(m_point), Unknown(), -1, path, start, end), KvsThrowCode);
}

}  // namespace KVS_UNITY_ID
}  // namespace
