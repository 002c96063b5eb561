// Curve arithmetic shared by both name families: the arc of a bulge in both senses and at its limits.
#include <GeoCore/GeCurveMath.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
namespace KVS_UNITY_ID {

using Point = kvs::standin::GePoint2d<kvs::standin::KvGeTag>;

TEST(GeArcFromBulge, AnglesRunInTheArcsSenseFromStartToEnd) {
  struct Case {
    Point start, end;
    double bulge;
    bool clockwise;
    double startAngle, endAngle;
  };
  const double pi = 3.14159265358979323846;
  const Case cases[] = {
      {{1, 0}, {0, 1}, std::tan(pi / 8), false, 0.0, pi / 2},           // quarter about the origin
      {{0, 1}, {1, 0}, -std::tan(pi / 8), true, 3 * pi / 2, 2 * pi},     // the same, clockwise back
      {{1, 0}, {-1, 0}, -1.0, true, 0.0, pi},                            // half below, clockwise
  };
  for (const Case& c : cases) {
    const auto arc = kvs::standin::GeArcFromBulge(c.start, c.end, c.bulge);
    ASSERT_TRUE(arc.valid);
    EXPECT_EQ(arc.clockwise, c.clockwise);
    EXPECT_NEAR(arc.startAngle, c.startAngle, 1e-12) << c.bulge;
    EXPECT_NEAR(arc.endAngle, c.endAngle, 1e-12) << c.bulge;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double bulge : {0.0, nan, HUGE_VAL}) EXPECT_FALSE(kvs::standin::GeArcFromBulge(Point(0, 0), Point(1, 0), bulge).valid);
  EXPECT_FALSE(kvs::standin::GeArcFromBulge(Point(1, 1), Point(1, 1), 1.0).valid);
  EXPECT_FALSE(kvs::standin::GeArcFromBulge(Point(0, 0), Point(nan, 0), 1.0).valid);
}

}  // namespace KVS_UNITY_ID
}  // namespace
