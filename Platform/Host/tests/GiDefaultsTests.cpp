// The host's default bodies of the drawing interfaces' optional operations, seen through the recorder,
// which keeps them.
#include <Host/AcDbPolyline.h>
#include <Host/AcGi.h>
#include <Host/Testing/GiRecorder.h>

#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

// The world line goes back to model coordinates and is drawn as a two-point polyline; the other
// optional primitives draw nothing and answer false; the view-dependent pushes push nothing.
TEST(GiDefaults, WorldLineThroughThePolylineOthersRefuse) {
  kvs::testing::host::GiRecorder recorder;
  AcGiWorldDraw& draw = recorder.worldDraw();
  AcGiWorldGeometry& g = draw.geometry();
  ASSERT_TRUE(g.pushModelTransform(AcGeMatrix3d::translation(AcGeVector3d(10, 0, 0))));
  const AcGePoint3d world[2] = {AcGePoint3d(10, 0, 0), AcGePoint3d(11, 2, 0)};
  EXPECT_TRUE(g.worldLine(world));
  const auto lines = recorder.primitives("polyline");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0]->points.size(), 2u);
  EXPECT_TRUE(lines[0]->points[0].isEqualTo(AcGePoint3d(0, 0, 0)));
  EXPECT_TRUE(lines[0]->points[1].isEqualTo(AcGePoint3d(1, 2, 0)));

  const AcGePoint3d p(0, 0, 0);
  const AcGeVector3d x = AcGeVector3d::kXAxis;
  const AcGePoint3d points[3] = {p, AcGePoint3d(1, 0, 0), AcGePoint3d(0, 1, 0)};
  const AcGiPolyline object(3, points);
  const Adesk::UInt32 one = 1, three = 3;
  AcDbPolyline lightweight;
  AcArray<AcGeCurve2d*> noCurves;
  EXPECT_FALSE(g.polygon(3, points));
  EXPECT_FALSE(g.polyline(object));
  EXPECT_FALSE(g.polyPolyline(1, &object));
  EXPECT_FALSE(g.polyPolygon(1, &one, &p, &three, points));
  EXPECT_FALSE(g.pline(lightweight));
  EXPECT_FALSE(g.rowOfDots(3, p, x));
  EXPECT_FALSE(g.pushClipBoundary(nullptr));
  g.popClipBoundary();
  EXPECT_FALSE(g.polypoint(3, points));
  EXPECT_FALSE(g.edge(noCurves));
  g.setExtents(nullptr);
  EXPECT_TRUE(g.pushPositionTransform(kAcGiScreenPosition, AcGePoint3d(1, 2, 3)).isIdentity());
  EXPECT_TRUE(g.pushScaleTransform(kAcGiViewportScale, AcGePoint2d(2, 2)).isIdentity());
  EXPECT_TRUE(g.pushOrientationTransform(kAcGiZAxisOrientation).isIdentity());
  EXPECT_EQ(recorder.primitives().size(), 1u);
  EXPECT_TRUE(g.popModelTransform());
  EXPECT_TRUE(recorder.transformsBalanced());

  EXPECT_FALSE(draw.secondaryCall());
  EXPECT_FALSE(draw.context()->isBoundaryClipping());
  EXPECT_FALSE(draw.context()->supportsFillTrait());
}

// The normal's push is the plane-to-world matrix of the normal, composed with the top.
TEST(GiDefaults, TheRecordersNormalPushIsThePlaneToWorldMatrix) {
  kvs::testing::host::GiRecorder recorder;
  AcGiWorldGeometry& g = recorder.worldDraw().geometry();
  for (const AcGeVector3d& normal :
       {AcGeVector3d(0, 0, 1), AcGeVector3d(1, 0, 0), AcGeVector3d(0.01, 0.001, 1), AcGeVector3d(1, 2, 3)}) {
    ASSERT_TRUE(g.pushModelTransform(normal));
    AcGeMatrix3d model;
    g.getModelToWorldTransform(model);
    EXPECT_TRUE(model.isEqualTo(AcGeMatrix3d::planeToWorld(normal)));
    EXPECT_TRUE(g.popModelTransform());
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
