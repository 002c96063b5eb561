// Tests of the arrowheads as host entities: every kind's shape from both builders, the refused kinds and
// the oblique stroke turned by the drawing standard.
#include "EntCvt/CEntCvt.h"

#include "GateHostFixture.h"

#include <Host/AcDbPolyline.h>
#include <Host/AcDbSolid.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

constexpr double kPi = std::numbers::pi;

// A tip off the origin and a slanted direction.
const AcGePoint2d kTip(2.0, -1.0);
// The angle of the direction (3, 4) that Arrow passes, with cosine 0.6 and sine 0.8. That vector
// has length 5, so a builder that scaled by it without normalising would miss the expected points.
const double kAngle = std::atan2(4.0, 3.0);
constexpr double kSize = 2.0;
constexpr double kSize2 = 0.4;

kvsArrow Arrow(std::int32_t kind) {
  kvsArrow arrow;
  arrow.position = KvGePoint3d(kTip.x, kTip.y, 0.0);
  arrow.direction = KvGeVector3d(3.0, 4.0, 0.0);
  arrow.kind = kind;
  arrow.size = kSize;
  arrow.size2 = kSize2;
  return arrow;
}

// The point at distance d from a start point, in the direction of angle t in radians. The
// two-argument form measures from the tip.
AcGePoint2d R(const AcGePoint2d& from, double t, double d) {
  return {from.x + d * std::cos(t), from.y + d * std::sin(t)};
}
AcGePoint2d R(double t, double d) { return R(kTip, t, d); }

// An expected shape: solid corners (the fourth repeats the third) or polyline vertices.
struct Shape {
  bool solid = false;
  std::vector<AcGePoint2d> points;
  std::vector<double> bulges;  // polylines: one per vertex
  bool closed = false;
  double width = 0.0;  // polylines: every vertex's start and end width
};

Shape Solid(AcGePoint2d p0, AcGePoint2d p1, AcGePoint2d p2) {
  Shape shape;
  shape.solid = true;
  shape.points = {p0, p1, p2, p2};
  return shape;
}
Shape Polyline(std::vector<AcGePoint2d> points, double width, bool closed = false, double bulge = 0.0) {
  Shape shape;
  // The bulges are sized before the points are moved away, since the vector's size cannot be
  // relied on after the move.
  shape.bulges.assign(points.size(), bulge);
  shape.points = std::move(points);
  shape.closed = closed;
  shape.width = width;
  return shape;
}

// Gives the shape for a kind drawn at angle a, worked out here independently of the builders. An
// unlisted kind gives an empty polyline shape.
Shape Expected(std::int32_t kind, double a = kAngle) {
  const double l = kSize / 0.984808;
  switch (kind) {
    case 1:
      return Solid(kTip, R(a + 0.165806, l), R(a - 0.165806, l));
    case 2:
      // A bulge of 1 is a half circle, so two closed vertices make a full circle of radius 0.5, a
      // quarter of kSize, about the tip. The direction plays no part.
      return Polyline({{kTip.x + 0.5, kTip.y}, {kTip.x - 0.5, kTip.y}}, kSize, true, 1.0);
    case 3:
      // The ends lie on opposite sides of the tip, each 2 * 0.707107 = 1.414 away, so the stroke
      // is centred on the tip at 45 degrees to the direction.
      return Polyline({R(a - 3 * kPi / 4, kSize * 0.707107), R(a + kPi / 4, kSize * 0.707107)}, kSize2);
    case 4: {
      // Half the base of an equilateral triangle of height kSize: 2 / 0.866025 * 0.5 = 1.1547. The
      // base is centred on the tip and the apex points along the direction.
      const double h = kSize / 0.866025 * 0.5;
      return Solid(R(a + kPi / 2, h), R(a, kSize), R(a - kPi / 2, h));
    }
    case 5:
      return Polyline({R(a + 0.165806, l), kTip, R(a - 0.165806, l)}, 0.0);
    case 6:
      // l * cos(0.174533) comes back to kSize, so the second corner is level with the third and
      // the triangle has its right angle on the arrow's axis. Kind 9 is its mirror image.
      return Solid(kTip, R(a + 0.174533, l), R(a, kSize));
    case 8: {
      // The middle vertex is set back 0.4 * 0.5 / 0.707107 = 0.283 so that the outer corner of the
      // wide stroke, not its centre line, meets the tip. The arm length e = 2.628 likewise brings
      // the outer edge's end to kSize along the direction.
      const AcGePoint2d m = R(a, kSize2 * 0.5 / 0.707107);
      const double e = (kSize - kSize2 * 0.5 * 0.707107) / 0.707107;
      return Polyline({R(m, a + kPi / 4, e), m, R(m, a - kPi / 4, e)}, kSize2);
    }
    case 9:
      return Solid(kTip, R(a - 0.174533, l), R(a, kSize));
    case 13: {
      // The stroke's centre lies 1.5 * kSize2 = 0.6 from the tip, at (2.36, -0.52). The factors
      // 0.6 and 0.8 are fixed to kAngle, so this case holds for the default angle only.
      const AcGePoint2d c(kTip.x + 0.6 * kSize2 * 1.5, kTip.y + 0.8 * kSize2 * 1.5);
      return Polyline({R(c, a - kPi / 2, kSize * 0.5), R(c, a + kPi / 2, kSize * 0.5)}, kSize2);
    }
  }
  return {};
}

void ExpectShape(const AcDbEntity* entity, const Shape& shape) {
  ASSERT_NE(entity, nullptr);
  // Tight enough that the builders must use the same six-digit constants: 0.707107 differs from
  // the exact root by about 2e-7, which would already fail.
  constexpr double kTol = 1e-9;
  if (shape.solid) {
    const auto* solid = AcDbSolid::cast(entity);
    ASSERT_NE(solid, nullptr) << "a solid";
    for (Adesk::UInt16 i = 0; i < 4; ++i) {
      AcGePoint3d corner;
      ASSERT_EQ(solid->getPointAt(i, corner), Acad::eOk);
      EXPECT_NEAR(corner.x, shape.points[i].x, kTol) << "corner " << i;
      EXPECT_NEAR(corner.y, shape.points[i].y, kTol) << "corner " << i;
      EXPECT_EQ(corner.z, 0.0);
    }
    return;
  }
  const auto* polyline = AcDbPolyline::cast(entity);
  ASSERT_NE(polyline, nullptr) << "a polyline";
  // This must stop the function on a mismatch, because the loop indexes the expected points by the
  // entity's vertex count.
  ASSERT_EQ(polyline->numVerts(), shape.points.size());
  for (unsigned int i = 0; i < polyline->numVerts(); ++i) {
    SCOPED_TRACE(i);
    AcGePoint2d point;
    double bulge = 0.0, startWidth = 0.0, endWidth = 0.0;
    polyline->getPointAt(i, point);
    polyline->getBulgeAt(i, bulge);
    polyline->getWidthsAt(i, startWidth, endWidth);
    EXPECT_NEAR(point.x, shape.points[i].x, kTol);
    EXPECT_NEAR(point.y, shape.points[i].y, kTol);
    EXPECT_EQ(bulge, shape.bulges[i]);
    EXPECT_EQ(startWidth, shape.width);
    EXPECT_EQ(endWidth, shape.width);
  }
  // Starts at a value no shape expects, so a width of 0 proves that the call wrote it.
  double width = -1.0;
  EXPECT_EQ(polyline->getConstantWidth(width), Acad::eOk);
  EXPECT_EQ(width, shape.width);
  EXPECT_EQ(polyline->isClosed(), shape.closed);
}

class ArrowTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    // The converter's caches are cleared before and after each test, while the host fixture is up,
    // so that nothing cached by one test reaches another.
    CEntCvt::ResetCaches();
  }
  void TearDown() override {
    CEntCvt::ResetCaches();
    GateHostTest::TearDown();
  }
};

TEST_F(ArrowTest, EveryKindFromBothBuilders) {
  for (std::int32_t kind : {1, 2, 3, 4, 5, 6, 8, 9, 13}) {
    SCOPED_TRACE(kind);
    AcDbEntity* out = nullptr;
    ASSERT_EQ(CEntCvt::ConvertArrow(out, Arrow(kind), m_db, 0), S_OK);
    // Both builders hand over an entity that is in no drawing, so the test owns and deletes it.
    std::unique_ptr<AcDbEntity> converted(out);
    std::unique_ptr<AcDbEntity> built(CEntCvt::BuildArrowEntity(Arrow(kind), m_db, 0));
    ExpectShape(converted.get(), Expected(kind));
    ExpectShape(built.get(), Expected(kind));
  }
  EXPECT_TRUE(m_monitor.texts().empty());
}

TEST_F(ArrowTest, KindsWithoutShapeAreRefused) {
  struct Row {
    std::int32_t kind;
    HRESULT hr;
  } rows[] = {{0, E_INVALIDARG}, {7, E_FAIL}, {10, E_FAIL}, {11, E_FAIL}, {12, E_FAIL},
              {14, E_FAIL},      {-1, E_FAIL}, {1000, E_FAIL}};
  // out starts as a valid pointer, so finding it null proves that a refused conversion clears it.
  // The unique_ptr still owns the solid, since out is just a copy of the address.
  auto sentinel = std::make_unique<AcDbSolid>();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    AcDbEntity* out = sentinel.get();
    EXPECT_EQ(CEntCvt::ConvertArrow(out, Arrow(row.kind), m_db, 0), row.hr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(CEntCvt::BuildArrowEntity(Arrow(row.kind), m_db, 0), nullptr);
  }
}

TEST_F(ArrowTest, ObliqueStrokeTurnsWithTheStandardsFlag) {
  kvs::testing::kvtyp::defParams().setParam(6244, 1);
  AcDbEntity* out = nullptr;
  ASSERT_EQ(CEntCvt::ConvertArrow(out, Arrow(3), m_db, 0x8000), S_OK);
  std::unique_ptr<AcDbEntity> converted(out);
  std::unique_ptr<AcDbEntity> built(CEntCvt::BuildArrowEntity(Arrow(3), m_db, 0x8000));
  // The quarter turn moves the stroke's ends from a - 135 and a + 45 degrees to a - 45 and a +
  // 135, in that vertex order.
  ExpectShape(converted.get(), Expected(3, kAngle + kPi / 2));
  ExpectShape(built.get(), Expected(3, kAngle + kPi / 2));
  // The other stroke kinds keep their direction.
  std::unique_ptr<AcDbEntity> cross(CEntCvt::BuildArrowEntity(Arrow(13), m_db, 0x8000));
  ExpectShape(cross.get(), Expected(13));
}

}  // namespace KVS_UNITY_ID
}  // namespace
