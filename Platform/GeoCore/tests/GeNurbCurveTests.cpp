// NURBS curves: the knot forms, fitting, closing, split and join, the measures of a quarter circle and
// the statuses of bad input.
#include <GeoCore/GeNurbCurve.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::standin;
using Curve3 = GeNurbCurve<KvGeTag, 3>;
using Curve2 = GeNurbCurve<AcGeTag, 2>;
using P3 = Curve3::Point;
using P2 = Curve2::Point;
using V3 = Curve3::Vector;
using V2 = Curve2::Vector;

constexpr double kPi = 3.14159265358979323846;
// The cosine of 45 degrees: as the middle weight it makes a quadratic over a right angle an exact
// circular arc.
const double kW = std::sqrt(0.5);

// The quarter circle of radius 1 from (1, 0) to (0, 1) as a rational quadratic.
template <class Curve>
Curve Quarter() {
  // Coordinates are set by index so that the same code serves 2D and 3D; those not set are
  // expected to be zero from the default constructor.
  Curve curve;
  using P = typename Curve::Point;
  P a, b, c;
  a[0] = 1;
  b[0] = 1, b[1] = 1;
  c[1] = 1;
  EXPECT_EQ(curve.set(2, {0, 0, 0, 1, 1, 1}, 1e-9, {a, b, c}, {1.0, kW, 1.0}), GeNurbsStatus::kOk);
  return curve;
}

// Five points and degree 3 need the nine knots given. The interval runs from 0 to 2, with one
// inner knot at 1.
Curve3 Cubic() {
  Curve3 curve;
  curve.set(3, {0, 0, 0, 0, 1, 2, 2, 2, 2}, 1e-9, {P3(0, 0, 0), P3(1, 2, 0), P3(2, 2, 1), P3(3, 0, 1), P3(4, 1, 0)});
  return curve;
}

// Six points on a unit circle, wrapped: the periodic ("not clamped") form of a closed cubic.
Curve3 PeriodicHexagon() {
  // Seven knots for six points is the short periodic form, here with a period of 6.
  std::vector<P3> points;
  for (int i = 0; i < 6; ++i) points.emplace_back(std::cos(i * kPi / 3), std::sin(i * kPi / 3), 0.0);
  Curve3 curve;
  EXPECT_EQ(curve.set(3, {0, 1, 2, 3, 4, 5, 6}, 1e-9, points, {}, true), GeNurbsStatus::kOk);
  return curve;
}

// The largest distance of points along a from the curve b (by closest points), over n steps.
template <class Curve>
double Deviation(const Curve& a, const Curve& b, int n = 24) {
  // Measures one way only: a piece of b is at distance 0 from b although it does not cover it.
  // Showing that two curves are the same takes a call in each direction.
  double lower = 0, upper = 0;
  EXPECT_EQ(a.getInterval(lower, upper), GeNurbsStatus::kOk);
  double worst = 0.0;
  for (int i = 0; i <= n; ++i) {
    const auto p = a.evalPoint(lower + (upper - lower) * i / n);
    double param = 0;
    typename Curve::Point q;
    EXPECT_EQ(b.closestPoint(p, param, q), GeNurbsStatus::kOk);
    worst = std::max(worst, p.distanceTo(q));
  }
  return worst;
}

TEST(GeNurbCurve, BuildsFromControlDataAndReadsItBack) {
  // Clamped, rational and periodic in 3D; rational in 2D.
  const Curve3 cubic = Cubic();
  EXPECT_EQ(cubic.status(), GeNurbsStatus::kOk);
  EXPECT_EQ(cubic.knots(), (std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}));
  EXPECT_EQ(cubic.controlPoints().size(), 5u);
  EXPECT_FALSE(cubic.isRational());
  P3 start, end;
  ASSERT_TRUE(cubic.startPoint(start) && cubic.endPoint(end));
  // Repeating the end knots p + 1 times makes the curve start and end on its first and last
  // control points.
  EXPECT_TRUE(start.isEqualTo(P3(0, 0, 0)) && end.isEqualTo(P3(4, 1, 0)));

  const Curve3 quarter = Quarter<Curve3>();
  EXPECT_EQ(quarter.weights(), (std::vector<double>{1.0, kW, 1.0}));
  const Curve2 flat = Quarter<Curve2>();
  // Distance 1 from the origin at uneven parameters shows that the weights are applied; without
  // them the middle would lie at (0.75, 0.75), a length of about 1.06.
  for (double t : {0.0, 0.3, 0.5, 1.0}) {
    EXPECT_NEAR(quarter.evalPoint(t).asVector().length(), 1.0, 1e-12) << t;
    EXPECT_NEAR(flat.evalPoint(t).asVector().length(), 1.0, 1e-12) << t;
  }
  EXPECT_TRUE(flat.evalPoint(0.5).isEqualTo(P2(kW, kW)));

  const Curve3 hexagon = PeriodicHexagon();
  EXPECT_TRUE(hexagon.isPeriodic());
  EXPECT_EQ(hexagon.knots().size(), 7u);  // kept as given
  double lower = 0, upper = 0;
  ASSERT_EQ(hexagon.getInterval(lower, upper), GeNurbsStatus::kOk);
  // The interval covers one period, without the knots that wrapping adds on both sides.
  EXPECT_EQ(lower, 0.0);
  EXPECT_EQ(upper, 6.0);
  EXPECT_TRUE(hexagon.isClosed());
  // Control point i's basis starts at knot i, so at knot 1 a uniform cubic is at (P4 + 4 P5 + P0) / 6.
  const P3 expected = P3(0, 0, 0) + (P3(-0.5, -std::sqrt(0.75), 0).asVector() + P3(0.5, -std::sqrt(0.75), 0).asVector() * 4 +
                                     P3(1, 0, 0).asVector()) / 6.0;
  EXPECT_TRUE(hexagon.evalPoint(1.0).isEqualTo(expected, GeTol<KvGeTag>())) << hexagon.evalPoint(1.0).x;
}

TEST(GeNurbCurve, FitsThroughItsFitPoints) {
  struct Case {
    const char* name;
    int degree;
    bool tangents;
  } cases[] = {{"cubic", 3, false}, {"cubic with tangents", 3, true}, {"quadratic", 2, false}, {"polyline", 1, false}};
  const std::vector<P3> fit{P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 1), P3(4, 1, 1)};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Curve3 curve;
    // The tangents are passed in every case, and the flag decides whether they are to be used.
    ASSERT_EQ(curve.setFitData(fit, c.degree, GeTol<KvGeTag>(), c.tangents, V3(0, 1, 0), V3(1, 0, 0)), GeNurbsStatus::kOk);
    EXPECT_TRUE(curve.hasFitData());
    EXPECT_EQ(curve.fitDegree(), c.degree);
    // The fitted curve may come out with a higher degree than asked for, so only a lower bound is
    // tested.
    EXPECT_GE(curve.degree(), c.degree);
    EXPECT_EQ(curve.status(), GeNurbsStatus::kOk);
    for (const P3& p : fit) {
      // The parameters of the fit points are not known here, so each point is looked up as its own
      // closest point on the curve.
      double param = 0;
      P3 q;
      ASSERT_EQ(curve.closestPoint(p, param, q), GeNurbsStatus::kOk);
      EXPECT_LT(p.distanceTo(q), 1e-9);
    }
    if (c.tangents) {
      double lower = 0, upper = 0;
      curve.getInterval(lower, upper);
      // A small step from the start stands in for the derivative. Only its direction is compared,
      // because the tangent's length is not what is being tested; the bound 1e-5 leaves room for
      // the curve bending over the step.
      const V3 along = curve.evalPoint(lower + 1e-6) - curve.evalPoint(lower);
      EXPECT_NEAR(along.normal().dotProduct(V3(0, 1, 0)), 1.0, 1e-5);
    }
  }
  // 2D, with an end tangent only.
  Curve2 flat;
  ASSERT_EQ(flat.setFitData({P2(0, 0), P2(1, 1), P2(2, 0)}, 3, GeTol<AcGeTag>(), true, V2(), V2(0, -1)), GeNurbsStatus::kOk);
  EXPECT_EQ(flat.degree(), 3);
  P2 end;
  ASSERT_TRUE(flat.endPoint(end));
  EXPECT_TRUE(end.isEqualTo(P2(2, 0), GeTol<AcGeTag>()));
  // Fit data that fits nothing: the definition is emptied, the fit data kept.
  EXPECT_EQ(flat.setFitData({P2(1, 1), P2(1, 1)}, 3, GeTol<AcGeTag>()), GeNurbsStatus::kBadControlPoints);
  // Keeping the fit data next to an empty definition lets a caller still read what was asked for.
  EXPECT_TRUE(flat.hasFitData());
  EXPECT_TRUE(flat.controlPoints().empty());
}

TEST(GeNurbCurve, MakeClosedEndsWhereItStarts) {
  Curve3 cubic = Cubic();
  EXPECT_FALSE(cubic.isClosed());
  ASSERT_EQ(cubic.makeClosed(), GeNurbsStatus::kOk);
  EXPECT_TRUE(cubic.isClosed());
  // Closing the cubic adds a control point to its five, so the original ones need not be moved to
  // meet.
  EXPECT_EQ(cubic.controlPoints().size(), 6u);
  EXPECT_EQ(cubic.status(), GeNurbsStatus::kOk);

  // Closed within a tolerance: ends 1e-6 apart.
  Curve2 nearly;
  nearly.set(1, {0, 0, 1, 2, 2}, 1e-9, {P2(0, 0), P2(1, 1), P2(1e-6, 0)});
  EXPECT_FALSE(nearly.isClosed());
  GeTol<AcGeTag> loose;
  loose.setEqualPoint(1e-5);
  EXPECT_TRUE(nearly.isClosed(loose));
  ASSERT_EQ(nearly.makeClosed(loose), GeNurbsStatus::kOk);
  EXPECT_EQ(nearly.controlPoints().size(), 3u);  // closed already within it
}

TEST(GeNurbCurve, SplitAndJoinGiveTheSameCurve) {
  // The open form: as many knots as control points, continued by its last span.
  Curve3 open;
  ASSERT_EQ(open.set(2, {0, 1, 2, 3}, 1e-9, {P3(0, 0, 0), P3(1, 2, 0), P3(2, 0, 0), P3(3, 2, 1)}), GeNurbsStatus::kOk);
  double lower = 0, upper = 0;
  ASSERT_EQ(open.getInterval(lower, upper), GeNurbsStatus::kOk);
  // Continued by its last span the knots are 0 to 6; the interval goes from knot p = 2 to knot n =
  // 4.
  EXPECT_EQ(lower, 2.0);
  EXPECT_EQ(upper, 4.0);

  const struct {
    const char* name;
    Curve3 curve;
  } cases[] = {{"clamped", Cubic()}, {"rational", Quarter<Curve3>()}, {"periodic form", PeriodicHexagon()}, {"open form", open}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.curve.getInterval(lower, upper);
    Curve3 first, second;
    // The middle falls on an inner knot for the clamped, periodic and open curves (1, 3 and 3) and
    // inside a span for the rational one (0.5), so both kinds of split are covered.
    ASSERT_EQ(c.curve.split((lower + upper) / 2, first, second), GeNurbsStatus::kOk);
    EXPECT_LT(Deviation(first, c.curve), 1e-9);
    EXPECT_LT(Deviation(second, c.curve), 1e-9);
    // Joining changes first in place; from here on it stands for the whole curve again.
    ASSERT_EQ(first.joinWith(second), GeNurbsStatus::kOk);
    // Both directions are measured, so the joined curve neither leaves the original nor misses a
    // part of it.
    EXPECT_LT(Deviation(first, c.curve), 1e-9);
    EXPECT_LT(Deviation(c.curve, first), 1e-9);
    // The joined curve is in the clamped full form.
    const std::vector<double>& knots = first.knots();
    const std::size_t p = static_cast<std::size_t>(first.degree());
    // Full count first, because the end knots compared next are reached by index: p + 1 equal
    // knots at each end are what clamped means.
    ASSERT_EQ(knots.size(), first.controlPoints().size() + p + 1);
    EXPECT_EQ(knots[0], knots[p]);
    EXPECT_EQ(knots[knots.size() - 1], knots[knots.size() - 1 - p]);
    EXPECT_FALSE(first.isPeriodic());
  }
  // The periodic form stays closed through the split and join.
  Curve3 first, second;
  PeriodicHexagon().split(3.0, first, second);
  first.joinWith(second);
  EXPECT_TRUE(first.isClosed());
}

TEST(GeNurbCurve, MeasuresAQuarterCircle) {
  const Curve3 quarter = Quarter<Curve3>();
  double length = 0;
  ASSERT_EQ(quarter.length(0.0, 1.0, length), GeNurbsStatus::kOk);
  EXPECT_NEAR(length, kPi / 2, 1e-9);
  // Limits given in reverse still yield a positive length.
  ASSERT_EQ(quarter.length(1.0, 0.5, length), GeNurbsStatus::kOk);
  EXPECT_NEAR(length, kPi / 4, 1e-9);  // 0.5 is the middle, by symmetry

  // Holds the number of points from the previous pass: the finer deviation must produce more of
  // them, or the argument would have no effect.
  std::size_t coarse = 0;
  for (double deviation : {1e-2, 1e-4}) {
    std::vector<P3> points;
    std::vector<double> params;
    ASSERT_EQ(quarter.samplePoints(0.0, 1.0, deviation, points, params), GeNurbsStatus::kOk);
    ASSERT_EQ(points.size(), params.size());
    EXPECT_TRUE(points.front().isEqualTo(P3(1, 0, 0)) && points.back().isEqualTo(P3(0, 1, 0)));
    for (std::size_t i = 1; i < points.size(); ++i) {
      // The chord's middle lies inside the circle by its sagitta, at most the deviation.
      const P3 middle = points[i - 1] + (points[i] - points[i - 1]) * 0.5;
      // One percent of slack, as the sampled chords may come very close to the limit.
      EXPECT_LE(1.0 - middle.asVector().length(), deviation * 1.01);
    }
    EXPECT_GT(points.size(), coarse);
    coarse = points.size();
  }
  std::vector<P3> points;
  std::vector<double> params;
  // Even a positive 1e-300 is refused, as no practical number of points could reach it.
  for (double deviation : {0.0, -1.0, 1e-300, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(quarter.samplePoints(0.0, 1.0, deviation, points, params), GeNurbsStatus::kBadArgument) << deviation;

  // The first two points project onto the middle of the arc, one of them from outside the plane.
  // The third has no perpendicular foot on the arc, so the answer must be the end (1, 0, 0).
  const struct {
    P3 from, nearest;
  } closest[] = {{P3(2, 2, 0), P3(kW, kW, 0)}, {P3(0.1, 0.1, 5), P3(kW, kW, 0)}, {P3(5, -5, 0), P3(1, 0, 0)}};
  for (const auto& c : closest) {
    double param = -1;
    P3 nearest;
    ASSERT_EQ(quarter.closestPoint(c.from, param, nearest), GeNurbsStatus::kOk);
    EXPECT_TRUE(nearest.isEqualTo(c.nearest, GeTol<KvGeTag>())) << nearest.x << " " << nearest.y;
    // The returned parameter and point must belong together, not merely be right on their own.
    EXPECT_TRUE(quarter.evalPoint(param).isEqualTo(nearest, GeTol<KvGeTag>()));
  }
}

TEST(GeNurbCurve, BadInputAnswersAStatus) {
  const std::vector<P3> three{P3(0, 0, 0), P3(1, 1, 0), P3(2, 0, 0)};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The expected status also fixes which fault wins: degree 26 comes without any knots and must
  // still answer kBadDegree, so the degree is judged before the knots. The row with a knot too
  // often has runs of 2, 3 and 2 where degree 1 allows one inner repeat.
  const struct {
    const char* name;
    int degree;
    std::vector<double> knots;
    std::vector<P3> points;
    std::vector<double> weights;
    bool periodic;
    GeNurbsStatus expected;
  } cases[] = {
      {"knots out of order", 2, {0, 0, 1, 0.5, 1, 1}, three, {}, false, GeNurbsStatus::kBadKnots},
      {"knot count", 2, {0, 0, 1, 1}, three, {}, false, GeNurbsStatus::kBadKnots},
      {"knot not finite", 2, {0, 0, 0, nan, 1, 1}, three, {}, false, GeNurbsStatus::kBadKnots},
      {"empty interval", 2, {0, 0, 0, 0, 0, 0}, three, {}, false, GeNurbsStatus::kBadKnots},
      {"interior knot too often", 1, {0, 0, 1, 1, 1, 2, 2}, {three[0], three[1], three[2], three[0], three[1]}, {}, false,
       GeNurbsStatus::kBadKnots},
      {"too few control points", 3, {0, 0, 0, 0, 1, 1, 1}, three, {}, false, GeNurbsStatus::kBadControlPoints},
      {"control point not finite", 2, {0, 0, 0, 1, 1, 1}, {P3(0, 0, 0), P3(nan, 1, 0), P3(2, 0, 0)}, {}, false,
       GeNurbsStatus::kBadControlPoints},
      {"weight count", 2, {0, 0, 0, 1, 1, 1}, three, {1, 1}, false, GeNurbsStatus::kBadWeights},
      {"zero weight", 2, {0, 0, 0, 1, 1, 1}, three, {1, 0, 1}, false, GeNurbsStatus::kBadWeights},
      {"degree 0", 0, {0, 0, 1, 1}, three, {}, false, GeNurbsStatus::kBadDegree},
      {"degree 26", 26, {}, three, {}, false, GeNurbsStatus::kBadDegree},
      {"periodic count when not periodic", 2, {0, 1, 2, 3}, three, {}, false, GeNurbsStatus::kBadKnots},
      {"periodic without a period", 2, {0, 1, 2, 2}, three, {}, true, GeNurbsStatus::kBadKnots},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Curve3 curve;
    EXPECT_EQ(curve.set(c.degree, c.knots, 1e-9, c.points, c.weights, c.periodic), c.expected);
    // A refused definition stays stored, which is why the later calls can still report what is
    // wrong with it.
    EXPECT_EQ(curve.knots().size(), c.knots.size());  // kept as given
    // Every operation answers the same status instead of throwing.
    Curve3 a, b;
    double value = 0;
    P3 point;
    std::vector<P3> points;
    std::vector<double> params;
    EXPECT_EQ(curve.split(0.5, a, b), c.expected);
    EXPECT_EQ(curve.length(0.0, 1.0, value), c.expected);
    EXPECT_EQ(curve.samplePoints(0.0, 1.0, 0.1, points, params), c.expected);
    EXPECT_EQ(curve.closestPoint(P3(), value, point), c.expected);
    EXPECT_EQ(curve.makeClosed(), c.expected);
    // The good curve is made anew for each row, so the status can only come from the argument.
    EXPECT_EQ(Cubic().joinWith(curve), c.expected);
    EXPECT_FALSE(curve.isClosed());
  }
  // Arguments outside what a valid curve takes.
  const Curve3 cubic = Cubic();
  Curve3 a, b;
  double value = 0;
  // The ends 0 and 2 are refused because one piece would be empty, and 1e-13 because it lies
  // within the knot tolerance of 1e-9 from the start.
  for (double at : {0.0, 2.0, -1.0, 1e-13, nan}) EXPECT_EQ(cubic.split(at, a, b), GeNurbsStatus::kBadArgument) << at;
  // The cubic's interval ends at 2. A limit beyond it is an error here and is not clamped.
  EXPECT_EQ(cubic.length(0.0, 3.0, value), GeNurbsStatus::kBadArgument);
  EXPECT_EQ(Cubic().joinWith(Quarter<Curve3>()), GeNurbsStatus::kNotApplicable);  // ends do not meet
  EXPECT_STREQ(GeNurbsStatusText(GeNurbsStatus::kBadKnots), "bad knots");
}

}  // namespace KVS_UNITY_ID
}  // namespace
