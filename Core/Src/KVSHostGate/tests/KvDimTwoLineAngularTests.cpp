// The two-line angular dimension's centre and points: lines that meet and lines that do not, the arc
// point's quadrant reversing the directions, the exchange against the normal, and a constraint-driven
// dimension keeping its raw points.
#include "Dimensions/KvDbDimensionExchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvdim::ComputeTwoLineAngular;
using kvdim::TwoLineAngularIn;

std::string Text(const KvGePoint3d& p) {
  auto n = [](double v) { return std::fabs(v) < 1e-9 ? 0.0 : v; };
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.6g,%.6g,%.6g)", n(p.x), n(p.y), n(p.z));
  return buffer;
}

TEST(TwoLineAngular, CentreAndPointsByTheArcPoint) {
  const KvGeVector3d up(0, 0, 1), down(0, 0, -1);
  const double r34 = std::sqrt(34.0);
  struct Case {
    const char* name;
    TwoLineAngularIn in;
    std::string first, second, centre;
  } cases[] = {
      // The arc point between the lines' own directions: nothing reversed, nothing exchanged.
      {"meeting at both starts", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {3, 4, 0}, up}, "(5,0,0)",
       "(0,5,0)", "(0,0,0)"},
      // A normal against d1 x d2 exchanges the sides.
      {"normal reversed", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {3, 4, 0}, down}, "(0,5,0)", "(5,0,0)",
       "(0,0,0)"},
      // Both directions reversed: the flag toggles twice, so no exchange.
      {"arc point opposite both", {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {-3, -4, 0}, up}, "(-5,0,0)",
       "(0,-5,0)", "(0,0,0)"},
      // The lines meet away from their starts; one reversal exchanges the sides so that the first
      // turns counter-clockwise to the second.
      {"meeting inside, one reversed",
       {{-10, 0, 0}, {10, 0, 0}, {5, -5, 0}, {5, 5, 0}, {0, 3, 0}, up},
       Text({5, r34, 0}),
       Text({5 - r34, 0, 0}),
       "(5,0,0)"},
      // Parallel lines do not meet: the first line's start is the centre.
      {"parallel", {{1, 1, 0}, {5, 1, 0}, {1, 4, 0}, {5, 4, 0}, {4, 5, 0}, up}, "(6,1,0)", "(6,1,0)", "(1,1,0)"},
      // Skew lines do not meet either.
      {"skew", {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 1}, {0, 0, 2}, up}, "(2,0,0)", "(0,2,0)", "(0,0,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = ComputeTwoLineAngular(c.in);
    EXPECT_EQ(Text(out.first), c.first);
    EXPECT_EQ(Text(out.second), c.second);
    EXPECT_EQ(Text(out.centre), c.centre);
    EXPECT_EQ(Text(out.dimLinePoint), Text(c.in.arcPoint));
    EXPECT_FALSE(out.secondLineStart.has_value());
  }
}

// A constraint-driven dimension keeps the four raw points whatever the arc point and the normal say.
TEST(TwoLineAngular, ConstraintDrivenKeepsTheRawPoints) {
  TwoLineAngularIn in{{1, 2, 0}, {7, 2, 0}, {3, 3, 0}, {3, 9, 0}, {-4, -4, 0}, {0, 0, -1}, true};
  const auto out = ComputeTwoLineAngular(in);
  EXPECT_EQ(Text(out.first), "(7,2,0)");
  EXPECT_EQ(Text(out.second), "(3,9,0)");
  EXPECT_EQ(Text(out.centre), "(1,2,0)");
  ASSERT_TRUE(out.secondLineStart.has_value());
  EXPECT_EQ(Text(*out.secondLineStart), "(3,3,0)");
  EXPECT_EQ(Text(out.dimLinePoint), "(-4,-4,0)");
}

}  // namespace KVS_UNITY_ID
}  // namespace
