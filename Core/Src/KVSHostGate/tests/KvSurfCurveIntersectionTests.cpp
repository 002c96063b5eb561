// The curve/surface intersection over a NURBS half cylinder: infinite lines, rays and segments give their
// points ordered along the curve, points the host cannot evaluate are left out, and curves or surfaces the
// host is not given are refused with their log lines.
#include <Host/Testing/SolidTesting.h>
#include <KvGe/kvsBoundBlock.h>
#include <KvGeL/KvGeCurves.h>
#include <KvGeL/KvGeSurfaces.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypSurfaces.h>
#include <KvsArray.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "GateHostFixture.h"
#include "Graphics/ModelingRows.h"
#include "HalfCylinderSurface.h"
#include "acad3dSrvImpl/KvSurfCurveIntersection.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using kvs::testing::gate::HalfCylinder;

// Intersects curves with a half cylinder of radius 1 and checks the points, their order along the
// curve and the surface normals. The fixture fills both result arrays with a stale entry before
// each run, so a result is right only if the procedure replaced the old contents, even when it
// refuses the input. Refusals are told apart by the log line they leave, or by its absence. The
// sorting step and the bounding points of a surface are tested on their own.
const double kRoot = std::sqrt(0.75);  // |x| where y = 0.5 meets the unit circle

// A surface kind no geometry item holds.
class UnhandedSurface : public KvGeSurface {
 public:
  // A kind other than kNurbSurface, so the bounding-point routine cannot use control points and
  // has to fall back on the block.
  std::int32_t type() const override { return KvGe::kNurbSurface + 1; }
  KvGeSurface* copy() const override { return new UnhandedSurface(*this); }
  KvGeSurface& transformBy(const KvGeMatrix3d&) override { return *this; }
  bool isEqualTo(const KvGeSurface& other, const KvGeTol&) const override { return other.type() == type(); }
};

// Computed intersections are compared within 1e-6 rather than exactly.
bool Near(const KvGePoint3d& a, const KvGePoint3d& b) {
  return a.distanceTo(b) < 1e-6;
}
bool Near(const KvGeVector3d& a, const KvGeVector3d& b) {
  return (a - b).length() < 1e-6;
}

class SurfCurveIntersectionTest : public GateHostTest {
 protected:
  // The procedure over the half cylinder item; points and normals start with a stale entry each.
  bool Intersect(const KvGeCurve3d& curve, const KvsEntityGeometry* item = nullptr) {
    m_points.RemoveAll();
    m_normals.RemoveAll();
    // If the procedure only appended, these entries would stay and the size checks would be one
    // too high.
    m_points.Add(KvGePoint3d(9, 9, 9));
    m_normals.Add(KvGeVector3d(9, 9, 9));
    // The conditional yields a temporary item that lives until the call returns; without an item
    // the half cylinder is used.
    return KvSurfCurveIntersection(item ? *item : KvsEntityGeometry(m_surface), curve, m_points, &m_normals,
                                   KvGeContext::gTol);
  }
  std::vector<KvGePoint3d> Points() const {
    std::vector<KvGePoint3d> points;
    for (int i = 0; i < m_points.GetSize(); ++i) points.push_back(m_points[i]);
    return points;
  }

  const KvGeNurbSurface m_surface = HalfCylinder();
  KvsArray<KvGePoint3d> m_points;
  KvsArray<KvGeVector3d> m_normals;
};

TEST_F(SurfCurveIntersectionTest, PointsComeOrderedAlongLinesRaysAndSegments) {
  // At y = 0.5 the unit circle gives x = ±sqrt(1 - 0.25), about ±0.866; z = 1 lies within the
  // surface's height of 0 to 2.
  const KvGePoint3d left(-kRoot, 0.5, 1), right(kRoot, 0.5, 1);
  const KvGeVector3d x(1, 0, 0);
  struct Row {
    const char* name;
    std::unique_ptr<KvGeCurve3d> curve;
    std::vector<KvGePoint3d> expected;
  };
  // The expected order follows the curve's direction, not x. Measured from the line's point at x =
  // 40, the hits lie at about -40.866 and -39.134, so the left one comes first although both are
  // behind that point. A ray keeps only hits ahead of its start and a segment only those between
  // its ends. The line at z = 5 passes above the surface.
  std::vector<Row> rows;
  rows.push_back({"a line along +x, its point far off",
                  std::make_unique<KvGeLine3d>(KvGePoint3d(40, 0.5, 1), x),
                  {left, right}});
  rows.push_back(
      {"a line along -x", std::make_unique<KvGeLine3d>(KvGePoint3d(0, 0.5, 1), -x), {right, left}});
  rows.push_back({"a line that misses", std::make_unique<KvGeLine3d>(KvGePoint3d(0, 0.5, 5), x), {}});
  rows.push_back(
      {"a ray from outside", std::make_unique<KvGeRay3d>(KvGePoint3d(-3, 0.5, 1), x), {left, right}});
  rows.push_back({"a ray from inside", std::make_unique<KvGeRay3d>(KvGePoint3d(0, 0.5, 1), x), {right}});
  rows.push_back(
      {"a ray from inside, backwards", std::make_unique<KvGeRay3d>(KvGePoint3d(0, 0.5, 1), -x), {left}});
  rows.push_back({"a ray pointing away", std::make_unique<KvGeRay3d>(KvGePoint3d(3, 0.5, 1), x), {}});
  rows.push_back({"a segment left to right",
                  std::make_unique<KvGeLineSeg3d>(KvGePoint3d(-2, 0.5, 1), KvGePoint3d(2, 0.5, 1)),
                  {left, right}});
  rows.push_back({"a segment right to left",
                  std::make_unique<KvGeLineSeg3d>(KvGePoint3d(2, 0.5, 1), KvGePoint3d(-2, 0.5, 1)),
                  {right, left}});
  rows.push_back({"a segment ending inside",
                  std::make_unique<KvGeLineSeg3d>(KvGePoint3d(2, 0.5, 1), KvGePoint3d(0, 0.5, 1)),
                  {right}});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The answer is true only if at least one point was found; a miss is false with empty arrays.
    EXPECT_EQ(Intersect(*row.curve), !row.expected.empty());
    const std::vector<KvGePoint3d> points = Points();
    ASSERT_EQ(points.size(), row.expected.size());
    // Points and normals are parallel arrays, and the loop below uses one index for both.
    ASSERT_EQ(m_normals.GetSize(), m_points.GetSize());
    for (std::size_t i = 0; i < points.size(); ++i) {
      EXPECT_TRUE(Near(points[i], row.expected[i])) << i;
      // The normal points away from the axis.
      const KvGeVector3d radial(row.expected[i].x, row.expected[i].y, 0);
      EXPECT_TRUE(Near(m_normals[static_cast<int>(i)], radial)) << i;
    }
  }
  // Without a normals array the points alone.
  KvsArray<KvGePoint3d> points;
  // The normals array is optional; null leaves the points unaffected.
  EXPECT_TRUE(KvSurfCurveIntersection(KvsEntityGeometry(m_surface), KvGeLine3d(KvGePoint3d(0, 0.5, 1), x), points,
                                      nullptr, KvGeContext::gTol));
  EXPECT_EQ(points.GetSize(), 2);
}

TEST_F(SurfCurveIntersectionTest, HitsAreSortedByCurveParameter) {
  std::vector<KvSurfCurveHit> hits = {{KvGePoint3d(3, 0, 0), KvGeVector3d(), 3.0},
                                      {KvGePoint3d(1, 0, 0), KvGeVector3d(), -1.0},
                                      {KvGePoint3d(2, 0, 0), KvGeVector3d(), 2.0}};
  // Sorts ascending by parameter, turning 3, -1, 2 into -1, 2, 3. Whole records move, so the point
  // (3, 0, 0) stays with parameter 3.
  KvSortSurfCurveHits(hits);
  EXPECT_EQ(hits[0].m_parameter, -1.0);
  EXPECT_EQ(hits[1].m_parameter, 2.0);
  EXPECT_EQ(hits[2].m_parameter, 3.0);
  EXPECT_EQ(hits[2].m_point, KvGePoint3d(3, 0, 0));
  // A hit built without values has a fixed parameter and a zero point and normal, not
  // indeterminate contents.
  const KvSurfCurveHit unset;
  EXPECT_EQ(unset.m_parameter, -0.12345);
  EXPECT_EQ(unset.m_point, KvGePoint3d(0, 0, 0));
  EXPECT_EQ(unset.m_normal, KvGeVector3d(0, 0, 0));
}

TEST_F(SurfCurveIntersectionTest, APointTheHostCannotEvaluateIsLeftOutOfBothArrays) {
  const KvGeLine3d line(KvGePoint3d(0, 0.5, 1), KvGeVector3d(1, 0, 0));
  std::vector<KvGePoint3d> kept;
  for (const int failing : {0, 1}) {
    SCOPED_TRACE(failing);
    // Lives for one pass of the loop, so only the point with this index fails and the next pass
    // starts without it.
    const kvs::testing::host::FailedCurveSurfIntPoint failed(failing);
    // One point is still found, so the call succeeds; the lost point must not leave a normal
    // behind either.
    EXPECT_TRUE(Intersect(line));
    ASSERT_EQ(m_points.GetSize(), 1);
    EXPECT_EQ(m_normals.GetSize(), 1);
    kept.push_back(m_points[0]);
  }
  // Each run lost a different point: together they are both.
  EXPECT_FALSE(Near(kept[0], kept[1]));
  for (const KvGePoint3d& point : kept) EXPECT_NEAR(std::abs(point.x), kRoot, 1e-6);
}

TEST_F(SurfCurveIntersectionTest, ItemsCurvesAndSurfacesNotHandedToTheHostAreRefused) {
  const KvGeLine3d line(KvGePoint3d(0, 0.5, 1), KvGeVector3d(1, 0, 0));
  struct Row {
    const char* name;
    KvsEntityGeometry item;
    const KvGeCurve3d* curve;
    const char* logged;  // null: nothing logged
  };
  const KvGeCircArc3d arc(KvGePoint3d(0, 0, 1), KvGeVector3d(0, 0, 1), 2.0);
  // The first two items hold no surface and are refused silently. The last two rows fail while a
  // curve or a surface is being converted for the host, and each names its step in the log.
  std::vector<Row> rows = {
      {"a curve item (a line's kind)", KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(), KvGePoint3d(1, 0, 0))), &line,
       nullptr},
      {"the null item", KvsEntityGeometry(), &line, nullptr},
      {"an arc", KvsEntityGeometry(m_surface), &arc, "ERRRET3 marco, expr:CEntCvt::ConvertAcCurve(&kvCurve, pAcCrv) "},
      {"a surface the host is not given (a cylinder)",
       KvsEntityGeometry(kvsCylinder(KvGePoint3d(), KvGeVector3d(0, 0, 1), 1.0, 2.0, false)), &line,
       "ERRRET3 marco, expr:CEntCvt::ConvertAcSurface(kvSurfGeom.asSurface(), pAcSurf) "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The monitor keeps the lines of earlier rows, so only the growth is counted.
    const std::size_t before = m_monitor.texts().size();
    EXPECT_FALSE(Intersect(*row.curve, &row.item));
    // Zero rather than one: the stale entries are removed on refusal too.
    EXPECT_EQ(m_points.GetSize(), 0);
    EXPECT_EQ(m_normals.GetSize(), 0);
    const std::vector<std::string> lines = MonitorLines();
    ASSERT_EQ(lines.size() - before, row.logged ? 1u : 0u);
    if (row.logged) {
      EXPECT_NE(lines.back().find(row.logged), std::string::npos) << lines.back();
    }
  }
  // The procedure the module installs is the same one.
  EXPECT_TRUE(KvExternalSurfCurveIntersection(KvsEntityGeometry(m_surface), line, m_points, &m_normals,
                                              KvGeContext::gTol));
  EXPECT_EQ(m_points.GetSize(), 2);
  EXPECT_EQ(m_normals.GetSize(), 2);
}

TEST(KvSurfaceBoundingPoints, NurbsControlPointsOrTheBlockCorners) {
  const KvGeNurbSurface half = HalfCylinder();
  KvGePoint3d min, max;
  // An empty block is enough for a NURBS surface, whose control points alone give the extent (-1,
  // 0, 0) to (1, 1, 2).
  ASSERT_TRUE(KvSurfaceBoundingPoints(&half, kvsBoundBlock(), min, max));
  EXPECT_EQ(min, KvGePoint3d(-1, 0, 0));
  EXPECT_EQ(max, KvGePoint3d(1, 1, 2));
  const UnhandedSurface other;
  // For another kind the block's corners are used; though the larger corner is passed first, min
  // and max come out in the right order.
  ASSERT_TRUE(KvSurfaceBoundingPoints(&other, kvsBoundBlock({4, 5, 6}, {1, 2, 3}), min, max));
  EXPECT_EQ(min, KvGePoint3d(1, 2, 3));
  EXPECT_EQ(max, KvGePoint3d(4, 5, 6));
  // Without control points and with an empty block there is nothing to measure, so the answer is
  // false. A null surface is refused even with a filled block, and neither call writes to min or
  // max.
  EXPECT_FALSE(KvSurfaceBoundingPoints(&other, kvsBoundBlock(), min, max));
  EXPECT_FALSE(KvSurfaceBoundingPoints(nullptr, kvsBoundBlock({4, 5, 6}, {1, 2, 3}), min, max));
  EXPECT_EQ(min, KvGePoint3d(1, 2, 3)) << "untouched";
}

}  // namespace KVS_UNITY_ID
}  // namespace
