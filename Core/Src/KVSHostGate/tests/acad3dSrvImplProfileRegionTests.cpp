// The body constructor's profile preparation: operation codes to host booleans, degenerate profiles,
// counter-clockwise orientation and the profile's host region (segments that do not convert left out).
#include "acad3dSrvImpl/KvProfileRegion.h"

#include "GateHostFixture.h"

#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypServices.h>
#include <KvTyp/Testing/KvTypInputTesting.h>

#include <Host/AcDbRegion.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// A closed polyline through the points (bulges 0 unless given).
kvsPline3d ClosedProfile(const std::vector<KvGePoint3d>& points, const std::vector<double>& bulges = {}) {
  kvsPline3d profile;
  for (std::size_t i = 0; i < points.size(); ++i) profile.addVertex(points[i], i < bulges.size() ? bulges[i] : 0.0);
  profile.setClosed(true);
  return profile;
}

const std::vector<KvGePoint3d> kUnitSquare{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<KvGePoint3d> kClockwiseSquare{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};

class KvProfileRegionTest : public kvs::testing::gate::GateHostTest {};

TEST(KvProfileBoolean, OperationCodesGiveTheHostBooleans) {
  EXPECT_EQ(KvBoolOperOf(1), AcDb::kBoolUnite);
  EXPECT_EQ(KvBoolOperOf(2), AcDb::kBoolIntersect);
  EXPECT_EQ(KvBoolOperOf(3), AcDb::kBoolSubtract);
  for (std::int32_t other : {0, 4, -1, 0x7FFFFFFF}) EXPECT_EQ(KvBoolOperOf(other), AcDb::kBoolUnite) << other;
}

TEST_F(KvProfileRegionTest, OnlyAClosedProfileWithoutAreaIsDegenerate) {
  kvsPline3d open;
  for (const KvGePoint3d& p : kUnitSquare) open.addVertex(p);
  // Points on a line again, one side a straight spline: not judged by its area.
  kvsPline3d withSpline = ClosedProfile({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  ASSERT_TRUE(withSpline.setSegmentCurve(
      1, KvGeNurbCurve3d(1, {0, 0, 1, 1}, {KvGePoint3d(1, 0, 0), KvGePoint3d(2, 0, 0)})));
  struct Case {
    const char* name;
    kvsPline3d profile;
    bool degenerate;
  };
  const Case cases[] = {
      {"unit square", ClosedProfile(kUnitSquare), false},
      {"clockwise square", ClosedProfile(kClockwiseSquare), false},
      {"points on a line", ClosedProfile({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), true},
      {"a square folded onto itself", ClosedProfile({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 0}}), true},
      {"open square", open, false},
      {"a spline segment", withSpline, false},
      {"two vertices", ClosedProfile({{0, 0, 0}, {1, 0, 0}}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(KvIsDegenerateProfile(c.profile), c.degenerate) << c.name;

  // A tiny square is kept under the site's tolerance: the area is compared with itself, not with e.
  KvGeTol coarse;
  coarse.setEqualPoint(0.1);
  coarse.setEqualVector(0.1);
  kvs::testing::kvtyp::site3d().setTolerance(coarse);
  EXPECT_FALSE(KvIsDegenerateProfile(ClosedProfile({{0, 0, 0}, {0.5, 0, 0}, {0.5, 0.5, 0}, {0, 0.5, 0}})));
}

TEST_F(KvProfileRegionTest, ClockwiseProfilesAreReversed) {
  EXPECT_DOUBLE_EQ(gDefPolTol, 1e-4);
  kvsPline3d clockwise = ClosedProfile(kClockwiseSquare);
  KvOrientProfileCCW(clockwise);
  EXPECT_NEAR(clockwise.signedArea(), 1.0, 1e-12);
  EXPECT_FALSE(clockwise.isClockWise());
  // A clockwise arc's bulge turns with it: the half disc keeps its area.
  kvsPline3d halfDisc = ClosedProfile({{1, 0, 0}, {-1, 0, 0}}, {-1.0, 0.0});
  ASSERT_TRUE(halfDisc.isClockWise());
  KvOrientProfileCCW(halfDisc);
  EXPECT_NEAR(halfDisc.signedArea(), M_PI / 2, 1e-9);

  const kvsPline3d square = ClosedProfile(kUnitSquare);
  kvsPline3d kept = square;
  KvOrientProfileCCW(kept);
  EXPECT_TRUE(kept == square);
}

double RegionArea(const AcDbRegion& region) {
  double area = -1.0;
  EXPECT_EQ(region.getArea(area), Acad::eOk);
  return area;
}

TEST_F(KvProfileRegionTest, AProfileBecomesOneRegion) {
  const std::unique_ptr<AcDbRegion> square(KvProfileToRegion(ClosedProfile(kUnitSquare)));
  ASSERT_TRUE(square);
  EXPECT_NEAR(RegionArea(*square), 1.0, 1e-9);
  EXPECT_TRUE(square->objectId().isNull());

  // Arcs come as host arcs: a unit square with a half disc on its right side.
  const std::unique_ptr<AcDbRegion> rounded(
      KvProfileToRegion(ClosedProfile(kUnitSquare, {0.0, 1.0, 0.0, 0.0})));
  ASSERT_TRUE(rounded);
  EXPECT_NEAR(RegionArea(*rounded), 1.0 + M_PI / 8, 1e-6);
  EXPECT_FALSE(Logged("ERRCONTINUE2"));
}

TEST_F(KvProfileRegionTest, NoRegionUnlessTheHostMakesExactlyOne) {
  kvsPline3d open;
  for (const KvGePoint3d& p : kUnitSquare) open.addVertex(p);
  EXPECT_EQ(KvProfileToRegion(open), nullptr);
  EXPECT_EQ(KvProfileToRegion(kvsPline3d()), nullptr);
  kvs::testing::faults().failAlways("host.solid.region", Acad::eOutOfMemory);
  EXPECT_EQ(KvProfileToRegion(ClosedProfile(kUnitSquare)), nullptr);
  kvs::testing::faults().clear();
  const std::unique_ptr<AcDbRegion> again(KvProfileToRegion(ClosedProfile(kUnitSquare)));
  EXPECT_TRUE(again);
}

TEST_F(KvProfileRegionTest, ASegmentThatDoesNotConvertIsLoggedAndLeftOut) {
  // The square with a side-loop at (1, 0, 0) held by fit points alone, which no host spline takes.
  kvsPline3d profile = ClosedProfile({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  KvGeNurbCurve3d loop;
  loop.setFitData({KvGePoint3d(1, 0, 0), KvGePoint3d(1.2, 0.5, 0), KvGePoint3d(1, 0, 0)}, 0.0, false,
                  KvGeVector3d(), KvGeVector3d());
  ASSERT_TRUE(profile.setSegmentCurve(1, loop));
  const std::unique_ptr<AcDbRegion> region(KvProfileToRegion(profile));
  EXPECT_TRUE(Logged("ERRCONTINUE2 marco, expr:CEntCvt::ConvertGeom(pEnt, *pCurve, KVS_STD_CUSTOM) "));
  ASSERT_TRUE(region);
  EXPECT_NEAR(RegionArea(*region), 1.0, 1e-9);
}

}  // namespace KVS_UNITY_ID
}  // namespace
