// The platform polyline's vertices added with a tolerance, and its per-vertex widths.
#include <KvTyp/KvTypGeometry.h>
#include <gtest/gtest.h>

namespace {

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

}  // namespace
