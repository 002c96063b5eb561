// The platform polyline's vertices added with a tolerance, its per-vertex widths and its split.
#include <KvTyp/KvTypGeometry.h>
#include <gtest/gtest.h>

#include <memory>

namespace {
namespace KVS_UNITY_ID {

TEST(kvsPline3dVertices, AddWithinToleranceMergesIntoTheLastVertex) {
  kvsPline3d pline;
  const KvGeVector3d up(0, 0, 1);
  EXPECT_EQ(pline.addVertex(KvGePoint3d(0, 0, 0), 0.5, up, DEF_TOL), 0);
  EXPECT_EQ(pline.addVertex(KvGePoint3d(5e-5, 0, 0), 0.25, up, DEF_TOL), 0);  // within: merged
  EXPECT_EQ(pline.numVerts(), 1);
  EXPECT_DOUBLE_EQ(pline.bulgeAt(0), 0.25);  // the segment after the point is the merged vertex's
  EXPECT_EQ(pline.addVertex(KvGePoint3d(2e-4, 0, 0), 0.0, up, DEF_TOL), 1);  // beyond: added
  // A bulge measured about the opposite axis is stored against the polyline's normal.
  EXPECT_EQ(pline.addVertex(KvGePoint3d(1, 0, 0), 0.5, -up, DEF_TOL), 2);
  EXPECT_DOUBLE_EQ(pline.bulgeAt(2), -0.5);
  EXPECT_DOUBLE_EQ(pline.bulgeAt(2, -up), 0.5);
}

TEST(kvsPline3dVertices, WidthsFollowCopiesReversalAndScaling) {
  kvsPline3d pline;
  pline.addVertex(KvGePoint3d(0, 0, 0));
  pline.addVertex(KvGePoint3d(1, 0, 0));
  pline.addVertex(KvGePoint3d(2, 0, 0));
  pline.setWidthsAt(0, 1.0, 2.0);
  pline.setWidthsAt(1, 3.0, 4.0);
  pline.setWidthsAt(7, 9.0, 9.0);  // outside: nothing
  double s = -1, e = -1;
  pline.getWidthsAt(2, s, e);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(e, 0.0);

  kvsPline3d copy(pline);
  EXPECT_EQ(copy, pline);
  copy.setWidthsAt(1, 3.0, 4.5);
  EXPECT_NE(copy, pline);  // widths take part in equality

  kvsPline3d reversed(pline);
  reversed.reverse();  // segment 1 (3 → 4) becomes segment 0 run backwards (4 → 3)
  reversed.getWidthsAt(0, s, e);
  EXPECT_EQ(s, 4.0);
  EXPECT_EQ(e, 3.0);
  reversed.getWidthsAt(1, s, e);
  EXPECT_EQ(s, 2.0);
  EXPECT_EQ(e, 1.0);

  KvGeMatrix3d scale;
  scale.setToScaling(2.0);
  pline.transformBy(scale);
  pline.getWidthsAt(1, s, e);
  EXPECT_DOUBLE_EQ(s, 6.0);
  EXPECT_DOUBLE_EQ(e, 8.0);
}

}  // namespace KVS_UNITY_ID
}  // namespace

namespace {
namespace KVS_UNITY_ID {

// Splitting: inside a line segment, inside an arc segment and on a vertex the pieces keep the lengths
// and the points on both sides, and lengths and parameters at lengths agree; at the ends the base rule
// (a whole copy and null) holds.
TEST(kvsPline3dSplit, PiecesKeepTheCurveOnBothSides) {
  kvsPline3d pline;
  pline.addVertex(KvGePoint3d(0, 0, 0));
  pline.addVertex(KvGePoint3d(4, 0, 0), 1.0);  // a half circle of radius 1 up to (6, 0)
  pline.addVertex(KvGePoint3d(6, 0, 0));
  pline.addVertex(KvGePoint3d(6, 3, 0));
  pline.setConstantWidth(0.5);
  const double total = pline.length();
  for (const double param : {0.25, 1.5, 2.0, 2.75}) {
    SCOPED_TRACE(param);
    KvGeCurve3d* first = nullptr;
    KvGeCurve3d* second = nullptr;
    pline.getSplitCurves(param, first, second);
    std::unique_ptr<KvGeCurve3d> a(first), b(second);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->type(), KvGe::kPline3d);
    const KvGePoint3d at = pline.evalPoint(param);
    KvGePoint3d end, start;
    ASSERT_TRUE(a->hasEndPoint(end) && b->hasStartPoint(start));
    EXPECT_TRUE(end.isEqualTo(at) && start.isEqualTo(at));
    EXPECT_NEAR(a->length(), pline.length(0.0, param), 1e-6);
    EXPECT_NEAR(a->length() + b->length(), total, 1e-6);
    EXPECT_EQ(static_cast<kvsPline3d&>(*b).constantWidth(), 0.5);
    // The parameter at a length comes back from either end.
    const double before = pline.length(0.0, param);
    EXPECT_NEAR(pline.paramAtLength(0.0, before), param, 1e-9);
    EXPECT_NEAR(pline.paramAtLength(3.0, total - before, false), param, 1e-9);
  }
  EXPECT_NEAR(total, 4.0 + 3.14159265358979 + 3.0, 1e-9);
  KvGeCurve3d* first = nullptr;
  KvGeCurve3d* second = nullptr;
  pline.getSplitCurves(3.0, first, second);
  std::unique_ptr<KvGeCurve3d> whole(first);
  EXPECT_TRUE(whole && !second);
}

}  // namespace KVS_UNITY_ID
}  // namespace
