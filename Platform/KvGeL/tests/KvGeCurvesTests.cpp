// The platform curves: kinds, intervals and end points, closedness, the three-point arc, transforms
// (mirrors and stretches), exact boxes and NURBS evaluation.
#include <KvGeL/KvGeCurves.h>
#include <Windows/Testing/Faults.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {
namespace KVS_UNITY_ID {

// Builds curves from simple numbers and reads back their kind, interval, ends, points and boxes.
// Checks common to several kinds go through base class pointers in a table, while the others work
// on the concrete classes. There one object is often changed several times, so a check depends on
// the calls before it. NURBS curves are tried with control points, with fit data beside them and
// with fit data alone. The last test arms a named fault that the next reading of the fit data uses
// up.
constexpr double kPi = 3.14159265358979323846;

TEST(KvGeCurve3d, KindsIntervalsAndEnds) {
  struct Case {
    std::shared_ptr<KvGeCurve3d> curve;
    std::int32_t type;
    // A wider kind the curve must also answer to, beside its own type and the general curve kind.
    std::int32_t alsoKindOf;
    bool hasStart, hasEnd;
  };
  const Case cases[] = {
      {std::make_shared<KvGeLine3d>(KvGePoint3d(), KvGeVector3d(1, 0, 0)), KvGe::kLine3d, KvGe::kLinearEnt3d,
       false, false},
      {std::make_shared<KvGeRay3d>(KvGePoint3d(), KvGeVector3d(1, 0, 0)), KvGe::kRay3d, KvGe::kLinearEnt3d,
       true, false},
      {std::make_shared<KvGeLineSeg3d>(KvGePoint3d(), KvGePoint3d(1, 0, 0)), KvGe::kLineSeg3d,
       KvGe::kLinearEnt3d, true, true},
      {std::make_shared<KvGeCircArc3d>(KvGePoint3d(), KvGeVector3d(0, 0, 1), 1.0), KvGe::kCircArc3d,
       KvGe::kCurve3d, true, true},
      {std::make_shared<KvGeNurbCurve3d>(1, std::vector<double>{0, 0, 1, 1},
                                         std::vector<KvGePoint3d>{KvGePoint3d(), KvGePoint3d(1, 0, 0)}),
       KvGe::kNurbCurve3d, KvGe::kSplineEnt3d, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(c.curve->type(), c.type);
    EXPECT_TRUE(c.curve->isKindOf(c.alsoKindOf));
    EXPECT_TRUE(c.curve->isKindOf(KvGe::kCurve3d));
    // This holds for the circular arc too: it does not count as an elliptical one, even though an
    // elliptical arc can be constructed from it.
    EXPECT_FALSE(c.curve->isKindOf(KvGe::kEllipArc3d));
    KvGePoint3d p;
    EXPECT_EQ(c.curve->hasStartPoint(p), c.hasStart);
    EXPECT_EQ(c.curve->hasEndPoint(p), c.hasEnd);
    // The caller owns what copy returns, so it goes straight into a unique_ptr. The comparison
    // then runs between two separate objects through the base class.
    std::unique_ptr<KvGeCurve3d> copy(c.curve->copy());
    EXPECT_TRUE(copy->isEqualTo(*c.curve));
  }
  EXPECT_FALSE(KvGeRay3d().isKindOf(KvGe::kLine3d));  // a ray is linear, not an infinite line
  // An infinite line has no finite extent, so its box must say that it is not valid.
  EXPECT_FALSE(KvGeLine3d().boundBlock().isValid());
}

// An end angle below the start is brought less than a turn above it, in the same direction, however far
// below it lies (a turn-by-turn loop drifts at 1e9 and never ends at 1e17).
TEST(KvGeCircArc3d, FarEndAnglesNormalise) {
  const double kTwoPi = 2 * kPi;
  struct Case {
    double start;
    double end;
  };
  // From 0, an end of -0.5 becomes 2π - 0.5, about 5.783. Near 1e17 neighbouring doubles are 16
  // apart, so adding one turn of 6.28 rounds back to the same number. The last row puts the huge
  // value in the start instead.
  const Case cases[] = {{0.0, -0.5}, {0.0, -kTwoPi}, {1.0, -1e9}, {0.0, -1e17}, {-2.0, -1e300}, {1e300, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    KvGeCircArc3d arc;
    arc.setAngles(c.start, c.end);
    KvGeEllipArc3d ellipse;
    ellipse.setAngles(c.start, c.end);
    // Compared exactly: both classes have to normalise in the same way, down to the last bit.
    EXPECT_EQ(ellipse.endAng(), arc.endAng());
    EXPECT_EQ(arc.startAng(), c.start);
    EXPECT_GE(arc.endAng(), c.start);
    // The bound is strict, so an end exactly one turn below the start may not become a full turn
    // above it.
    EXPECT_LT(arc.endAng() - c.start, kTwoPi);
    // The same direction, within what a turn of 2π in doubles allows at that distance.
    if (std::fabs(c.end - c.start) > 1e10) continue;
    // Cosine and sine ignore whole turns, so the normalised angle can be compared with the
    // original. Doubles near 1e9 are about 1.2e-7 apart, which is why the margin is 1e-6 and not
    // tighter.
    EXPECT_NEAR(std::cos(arc.endAng()), std::cos(c.end), 1e-6);
    EXPECT_NEAR(std::sin(arc.endAng()), std::sin(c.end), 1e-6);
  }
}

TEST(KvGeCircArc3d, ClosedWithinTheToleranceAndThreePointForm) {
  KvGeCircArc3d arc(KvGePoint3d(), KvGeVector3d(0, 0, 1), 2.0);
  EXPECT_TRUE(arc.isClosed());
  arc.setAngles(0.0, 2 * kPi - 1e-12);
  EXPECT_TRUE(arc.isClosed());
  // On radius 2 this leaves a gap of about 2 * 1e-6 = 2e-6 between the ends: too wide for the
  // default tolerance, but within the 1e-4 set below.
  arc.setAngles(0.0, 2 * kPi - 1e-6);
  EXPECT_FALSE(arc.isClosed());
  KvGeTol loose;
  loose.setEqualPoint(1e-4);
  EXPECT_TRUE(arc.isClosed(loose));
  arc.setAngles(1.0, 0.5);  // an end below the start gets a turn added
  EXPECT_NEAR(arc.endAng(), 0.5 + 2 * kPi, 1e-15);

  KvGeCircArc3d three;
  ASSERT_TRUE(three.set(KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0), KvGePoint3d(-1, 0, 0)));
  EXPECT_TRUE(three.center().isEqualTo(KvGePoint3d(0, 0, 0)));
  EXPECT_NEAR(three.radius(), 1.0, 1e-12);
  EXPECT_NEAR(three.endAng() - three.startAng(), kPi, 1e-12);
  // Halfway along the angles lies the second point only because these three points are evenly
  // spaced; in general the arc just passes through it somewhere.
  EXPECT_TRUE(three.evalPoint((three.startAng() + three.endAng()) / 2).isEqualTo(KvGePoint3d(0, 1, 0)));
  // The angles still increase from the first point to the third, so a clockwise arc is expressed
  // by turning the normal to -Z.
  ASSERT_TRUE(
      three.set(KvGePoint3d(1, 0, 0), KvGePoint3d(0, -1, 0), KvGePoint3d(-1, 0, 0)));  // clockwise in XY
  EXPECT_TRUE(three.normal().isEqualTo(KvGeVector3d(0, 0, -1)));
  // Points on one line determine no circle. The call must answer false and keep the arc from the
  // previous call, whose normal is checked next.
  EXPECT_FALSE(three.set(KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 1), KvGePoint3d(2, 2, 2)));
  EXPECT_TRUE(three.normal().isEqualTo(KvGeVector3d(0, 0, -1)));  // unchanged
}

TEST(KvGeCircArc3d, TransformsKeepThePointsOfTheArc) {
  const KvGeCircArc3d arc(KvGePoint3d(1, 2, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 2.0, 0.2, 1.4);
  KvGeMatrix3d mirror;
  // Indices count from 0, so this negates y. The mirror reverses the sense of rotation, and the
  // moved arc must still run from the image of the start to the image of the end.
  mirror(1, 1) = -1.0;
  const KvGeMatrix3d transforms[] = {
      KvGeMatrix3d::translation(KvGeVector3d(5, 6, 7)),
      KvGeMatrix3d::rotation(0.7, KvGeVector3d(1, 1, 0).normal(), KvGePoint3d(3, 0, 0)),
      KvGeMatrix3d::scaling(2.5, KvGePoint3d(1, 1, 1)),
      mirror,
  };
  for (const KvGeMatrix3d& m : transforms) {
    KvGeCircArc3d moved(arc);
    moved.transformBy(m);
    for (double t : {0.0, 0.5, 1.0}) {
      // Points are matched by their fraction of the sweep, not by angle, because a moved arc may
      // measure its angles from another axis. For t = 0.5 the angle on the original is 0.2 + 0.5 *
      // 1.2 = 0.8.
      const double a = arc.startAng() + t * (arc.endAng() - arc.startAng());
      const double b = moved.startAng() + t * (moved.endAng() - moved.startAng());
      EXPECT_TRUE(moved.evalPoint(b).isEqualTo(KvGePoint3d(arc.evalPoint(a)).transformBy(m))) << t;
    }
  }
  KvGeEllipArc3d ellipse(arc);
  // Stretching x by 3 would turn a circle into an ellipse, so an elliptical arc is used. Its major
  // axis lies along x and grows from 2 to 6, while the minor one along y stays 1.
  KvGeMatrix3d stretch;
  stretch(0, 0) = 3.0;
  KvGeEllipArc3d flat(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2, 1, 0, kPi);
  flat.transformBy(stretch);
  EXPECT_DOUBLE_EQ(flat.majorRadius(), 6.0);
  EXPECT_DOUBLE_EQ(flat.minorRadius(), 1.0);
  // An ellipse made from a circular arc keeps its angles, so equal parameters give equal points.
  EXPECT_TRUE(ellipse.evalPoint(1.0).isEqualTo(arc.evalPoint(1.0)));
}

TEST(KvGeCurve3d, BoxesAreExact) {
  struct Case {
    std::shared_ptr<KvGeCurve3d> curve;
    // In the second row y reaches 1 at π/2, inside the sweep, though neither end is that high. The
    // ellipse about (1, 1, 1) spans 1 ± 3 in y, 1 ± 2 in z and nothing in x. The NURBS itself
    // rises only to y = 1, half the height of its middle control point, but its box reaches 2.
    KvGePoint3d low, high;
  };
  const Case cases[] = {
      {std::make_shared<KvGeCircArc3d>(KvGePoint3d(), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 1.0, 0.0,
                                       kPi / 2),
       KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0)},
      {std::make_shared<KvGeCircArc3d>(KvGePoint3d(), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 1.0,
                                       kPi / 4, kPi),
       KvGePoint3d(-1, 0, 0), KvGePoint3d(std::sqrt(0.5), 1, 0)},
      {std::make_shared<KvGeEllipArc3d>(KvGePoint3d(1, 1, 1), KvGeVector3d(0, 1, 0), KvGeVector3d(0, 0, 1),
                                        3.0, 2.0, 0.0, 2 * kPi),
       KvGePoint3d(1, -2, -1), KvGePoint3d(1, 4, 3)},
      {std::make_shared<KvGeNurbCurve3d>(
           2, std::vector<double>{0, 0, 0, 1, 1, 1},
           std::vector<KvGePoint3d>{KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(2, 0, 0)}),
       KvGePoint3d(0, 0, 0), KvGePoint3d(2, 2, 0)},  // the control hull
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curve->type());
    const kvsBoundBlock block = c.curve->boundBlock();
    // Stops here if the box is invalid, as its corners would mean nothing.
    ASSERT_TRUE(block.isValid());
    KvGePoint3d lo;
    KvGePoint3d hi;
    block.getMinMaxPoints(lo, hi);
    EXPECT_TRUE(lo.isEqualTo(c.low, KvGeTol())) << lo.x << " " << lo.y << " " << lo.z;
    EXPECT_TRUE(hi.isEqualTo(c.high, KvGeTol())) << hi.x << " " << hi.y << " " << hi.z;
  }
}

TEST(KvGeNurbCurve3d, EvaluatesRationalCurvesAndKeepsFitData) {
  // The middle weight of a quarter circle is the cosine of half its sweep, cos 45°. At t = 0.5
  // each coordinate is (0.25 + w/2) / (0.5 + w/2) = 0.7071, which is on the circle; with equal
  // weights it would be 0.75.
  const double w = std::sqrt(0.5);
  KvGeNurbCurve3d quarter(2, {0, 0, 0, 1, 1, 1},
                          {KvGePoint3d(1, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(0, 1, 0)}, {1.0, w, 1.0});
  EXPECT_TRUE(quarter.isRational());
  KvGeInterval interval;
  quarter.getInterval(interval);
  EXPECT_EQ(interval.lowerBound(), 0.0);
  EXPECT_EQ(interval.upperBound(), 1.0);
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0})
    EXPECT_NEAR(quarter.evalPoint(t).asVector().length(), 1.0, 1e-12) << t;
  EXPECT_TRUE(quarter.evalPoint(0.5).isEqualTo(KvGePoint3d(w, w, 0)));
  EXPECT_TRUE(quarter.evalPoint(7.0).isEqualTo(KvGePoint3d(0, 1, 0)));  // clamped to the interval

  // Two spans of a cubic: the knot between them is passed through.
  const KvGeNurbCurve3d cubic(3, {0, 0, 0, 0, 1, 2, 2, 2, 2},
                              {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(2, 1, 0),
                               KvGePoint3d(3, 0, 0), KvGePoint3d(4, 0, 0)});
  // 2.0 is the last knot, where no further span begins, so the value has to come from the span
  // before it.
  EXPECT_TRUE(cubic.evalPoint(2.0).isEqualTo(KvGePoint3d(4, 0, 0)));
  EXPECT_FALSE(cubic.isClosed());

  // Degree 3 needs at least four points and eight knots. With less, the interval collapses to zero
  // length and evaluation falls back to the one point there is.
  const KvGeNurbCurve3d incomplete(3, {0, 1}, {KvGePoint3d(1, 1, 1)});
  incomplete.getInterval(interval);
  EXPECT_EQ(interval.length(), 0.0);
  EXPECT_TRUE(incomplete.evalPoint(0.5).isEqualTo(KvGePoint3d(1, 1, 1)));

  std::vector<KvGePoint3d> fit;
  double tol = 0.0;
  // Starts as true so that the final check proves getFitData wrote false into it.
  bool tangents = true;
  KvGeVector3d s;
  KvGeVector3d e;
  // Control points alone do not count as fit data, so the call is refused until setFitData has
  // run.
  EXPECT_FALSE(quarter.getFitData(fit, tol, tangents, s, e));
  quarter.setFitData({KvGePoint3d(1, 0, 0), KvGePoint3d(0, 1, 0)}, 0.01, false, KvGeVector3d(),
                     KvGeVector3d());
  // The transform must move the fit points along with the control points: (0, 1, 0) becomes (0, 1,
  // 1).
  quarter.transformBy(KvGeMatrix3d::translation(KvGeVector3d(0, 0, 1)));
  ASSERT_TRUE(quarter.getFitData(fit, tol, tangents, s, e));
  EXPECT_TRUE(fit[1].isEqualTo(KvGePoint3d(0, 1, 1)));
  EXPECT_FALSE(tangents);
}

// A curve held by fit data alone runs through its fit points, so it has ends to join a polyline by.
TEST(KvGeNurbCurve3d, FitDataAloneRunsThroughTheFitPoints) {
  KvGeNurbCurve3d curve;
  curve.setFitData({KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0), KvGePoint3d(2, 4, 0)}, 0.01, false,
                   KvGeVector3d(), KvGeVector3d());
  KvGeInterval interval;
  curve.getInterval(interval);
  // Three fit points give the interval from 0 to 2, one unit for each leg whatever its length. The
  // legs here are 2 and 4 long, and 1.5 is the middle of the second, (2, 2, 0).
  EXPECT_EQ(interval.upperBound(), 2.0);
  KvGePoint3d start;
  KvGePoint3d end;
  ASSERT_TRUE(curve.hasStartPoint(start) && curve.hasEndPoint(end));
  EXPECT_TRUE(start.isEqualTo(KvGePoint3d(0, 0, 0)));
  EXPECT_TRUE(end.isEqualTo(KvGePoint3d(2, 4, 0)));
  EXPECT_TRUE(curve.evalPoint(1.5).isEqualTo(KvGePoint3d(2, 2, 0)));
  EXPECT_TRUE(curve.evalPoint(-3.0).isEqualTo(start));
  // NaN compares false with both bounds, so an ordinary clamp would let it through; it must give
  // the start.
  EXPECT_TRUE(curve.evalPoint(std::nan("")).isEqualTo(start));
  KvGePoint3d low;
  KvGePoint3d high;
  curve.boundBlock().getMinMaxPoints(low, high);
  EXPECT_TRUE(high.isEqualTo(KvGePoint3d(2, 4, 0)));
}

// The fault point "kvgel.fitData": a curve whose fit data cannot be read answers false and gives nothing.
TEST(KvGeNurbCurve3d, FitDataFaultPoint) {
  KvGeNurbCurve3d curve;
  curve.setFitData({KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0)}, 0.01, false, KvGeVector3d(), KvGeVector3d());
  // Armed after the fit data is set, with 1 meaning the first reading from here on. The hasFitData
  // call in between must neither fail nor use the fault up.
  kvs::testing::faults().failNth("kvgel.fitData", 1);
  std::vector<KvGePoint3d> fit;
  double tol = 0.0;
  bool tangents = false;
  KvGeVector3d s;
  KvGeVector3d e;
  EXPECT_TRUE(curve.hasFitData());
  EXPECT_FALSE(curve.getFitData(fit, tol, tangents, s, e));
  EXPECT_TRUE(fit.empty());
  EXPECT_TRUE(curve.getFitData(fit, tol, tangents, s, e));  // fired once
  EXPECT_EQ(fit.size(), 2u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
