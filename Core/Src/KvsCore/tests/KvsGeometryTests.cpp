// Tolerance comparisons, rounding to decimal places and the helpers on platform points and vectors.
#include <KVSGeometry.h>

#include <gtest/gtest.h>

#include <limits>

namespace {
namespace KVS_UNITY_ID {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(KvsGeometry, ToleranceComparisons) {
  struct Case {
    double a, b, tol;
    bool equ, greater, greaterOrEqual;  // the other two are their negations
  };
  const Case cases[] = {
      {1.0, 1.00005, 0.0001, true, false, true},
      {1.0, 1.0002, 0.0001, false, false, false},
      {1.0002, 1.0, 0.0001, false, true, true},
      {1.00005, 1.0, 0.0001, true, false, true},
      {1.0, 1.0001, 0.0001, true, false, true},  // a difference of the tolerance itself is equal
      {-5.0, -5.0, 0.0, true, false, true},
      {2.0, 1.0, 1e-10, false, true, true},
      {1.0, kNaN, 0.0001, false, false, false},
      {kNaN, 1.0, 0.0001, false, false, false},
      {1.0, 1.0, kNaN, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " within " << c.tol);
    EXPECT_EQ(EQU(c.a, c.b, c.tol), c.equ);
    EXPECT_EQ(IsGreaterTol(c.a, c.b, c.tol), c.greater);
    EXPECT_EQ(IsLessOrEqualTol(c.a, c.b, c.tol), !c.greater);
    EXPECT_EQ(IsGreaterOrEqualTol(c.a, c.b, c.tol), c.greaterOrEqual);
    EXPECT_EQ(IsLessTol(c.a, c.b, c.tol), !c.greaterOrEqual);
  }
}

TEST(KvsGeometry, RoundToDecimalsDividesByTheTableUnit) {
  struct Case {
    double x;
    std::uint32_t digits;
    double expected;
  };
  // The rows from 298.765 on round the other way than x × 10^d would: the quotient by the table's
  // unit lies just below the half. 0.54968 and -0.009095 carry the unit's own error.
  const Case cases[] = {
      {1.23456, 3, 1.235},
      {-1.23456, 3, -1.235},
      {2.5, 0, 3.0},
      {-2.5, 0, -3.0},
      {0.5, 0, 1.0},
      {-0.5, 0, -1.0},
      {1.4999, 0, 1.0},
      {-8345.65, 1, -8345.6},
      {298.765, 2, 298.76},
      {82.4095, 3, 82.409},
      {0.549685, 5, 0.5496800000000001},
      {-0.00909495, 7, -0.009094999999999999},
      {2.62025e-10, 14, 2.6203e-10},
      {123.456, 14, 123.456},
      {0.0, 8, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " to " << c.digits << " digits");
    EXPECT_EQ(RoundToDecimals(c.x, c.digits), c.expected);
  }
}

TEST(KvsGeometry, RoundToDecimalsLeavesLargerCountsAlone) {
  for (const double x : {1.23456789, -2.5, 0.1234567890123456789}) {
    EXPECT_EQ(RoundToDecimals(x, 15), x);
    EXPECT_EQ(RoundToDecimals(x, 100), x);
    EXPECT_EQ(RoundToDecimals(x, -1), x);
  }
}

TEST(KvsGeometry, SwapValues) {
  double a = 1.0, b = 2.0;
  SwapValues(a, b);
  EXPECT_EQ(a, 2.0);
  EXPECT_EQ(b, 1.0);
  SwapValues(a, a);
  EXPECT_EQ(a, 2.0);
}

TEST(KvsGeometry, MidPointAndLiftTo3d) {
  const KvGePoint3d mid = GetMidPoint(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 4, 6));
  EXPECT_EQ(mid.x, 1.0);
  EXPECT_EQ(mid.y, 2.0);
  EXPECT_EQ(mid.z, 3.0);
  const KvGePoint2d mid2 = GetMidPoint(KvGePoint2d(-1, 3), KvGePoint2d(5, 3));
  EXPECT_EQ(mid2.x, 2.0);
  EXPECT_EQ(mid2.y, 3.0);

  const KvGePoint3d p = To3d(KvGePoint2d(7, -8));
  EXPECT_EQ(p.x, 7.0);
  EXPECT_EQ(p.y, -8.0);
  EXPECT_EQ(p.z, 0.0);
  const KvGeVector3d v = To3d(KvGeVector2d(0.5, 2));
  EXPECT_EQ(v.x, 0.5);
  EXPECT_EQ(v.y, 2.0);
  EXPECT_EQ(v.z, 0.0);
}

TEST(KvsGeometry, PerpendicularFoot2d) {
  struct Case {
    KvGePoint2d p, a, b, foot;
  };
  const Case cases[] = {
      {{5, 7}, {0, 0}, {10, 0}, {5, 0}},           // horizontal
      {{5, 7}, {0, 0}, {0, 10}, {0, 7}},           // vertical
      {{5, 7}, {0, 0}, {10, 10}, {6, 6}},          // general
      {{5, 7}, {10, 10}, {0, 0}, {6, 6}},          // the same line the other way
      {{0, 4}, {0, 2}, {4, 0}, {-0.8, 2.4}},       // falling line with an offset
      {{5, 7}, {1, 3}, {1, 3}, {5, 3}},            // two equal points: horizontal through them
      {{5, 7}, {0, 1}, {10, 1.00009}, {5, 1}},     // Y differs within 0.0001: horizontal at a.y
      {{5, 7}, {2, 0}, {2.00009, 10}, {2, 7}},     // X differs within 0.0001: vertical at a.x
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "foot of (" << c.p.x << ", " << c.p.y << ") on (" << c.a.x << ", "
                                    << c.a.y << ")-(" << c.b.x << ", " << c.b.y << ")");
    const KvGePoint2d foot = PerpendicularFoot2d(c.p, c.a, c.b);
    EXPECT_NEAR(foot.x, c.foot.x, 1e-12);
    EXPECT_NEAR(foot.y, c.foot.y, 1e-12);
  }
}

TEST(KvsGeometry, PerpendicularFoot2dIntoA3dPointKeepsItsZ) {
  KvGePoint3d out(-1, -1, 42);
  PerpendicularFoot2d(out, KvGePoint3d(5, 7, 9), KvGePoint3d(0, 0, 1), KvGePoint3d(10, 10, 2));
  EXPECT_NEAR(out.x, 6.0, 1e-12);
  EXPECT_NEAR(out.y, 6.0, 1e-12);
  EXPECT_EQ(out.z, 42.0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
