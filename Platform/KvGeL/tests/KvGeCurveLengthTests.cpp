// Curve lengths, the parameter at a length, the parameter of a point and splitting, over every kind the
// dashing walks (segment, circular and elliptical arc, NURBS, composite), ends included.
#include <KvGeL/KvGeCurves.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

constexpr double kPi = 3.14159265358979323846;

std::shared_ptr<KvGeCurve3d> Composite() {
  const KvGeLineSeg3d first(KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0));
  const KvGeLineSeg3d second(KvGePoint3d(4, 0, 0), KvGePoint3d(4, 3, 0));
  return std::make_shared<KvGeCompositeCrv3d>(std::vector<const KvGeCurve3d*>{&first, &second});
}

// The length of a curve measured by 20000 chords: the reference for the numeric integration.
double ChordLength(const KvGeCurve3d& curve, double from, double to) {
  constexpr int kChords = 20000;
  double sum = 0.0;
  KvGePoint3d last = curve.evalPoint(from);
  for (int i = 1; i <= kChords; ++i) {
    const KvGePoint3d next = curve.evalPoint(from + (to - from) * i / kChords);
    sum += last.distanceTo(next);
    last = next;
  }
  return sum;
}

struct Case {
  const char* name;
  std::shared_ptr<KvGeCurve3d> curve;
  double length;       // the whole curve
  double quarterParam;  // the parameter a quarter of the length from the start
  double splitParam;   // an inner parameter
  double firstLength;  // the length of the first piece split there
};

std::vector<Case> Cases() {
  const KvGeEllipArc3d ellipse(KvGePoint3d(1, 1, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 3.0, 1.0, 0.0,
                               kPi);
  const double ellipseLength = ChordLength(ellipse, 0.0, kPi);
  return {
      {"segment", std::make_shared<KvGeLineSeg3d>(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0)), 10.0, 0.25, 0.3, 3.0},
      {"circular arc",
       std::make_shared<KvGeCircArc3d>(KvGePoint3d(), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 2.0, 0.0, kPi),
       2.0 * kPi, kPi / 4, kPi / 2, kPi},
      // Equal radii: the numeric path against a known length; unequal: against the chords.
      {"round elliptical arc",
       std::make_shared<KvGeEllipArc3d>(KvGePoint3d(), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 2.0, 0.0,
                                        kPi),
       2.0 * kPi, kPi / 4, kPi / 2, kPi},
      {"elliptical arc", std::make_shared<KvGeEllipArc3d>(ellipse), ellipseLength, kPi / 2 - 0.0, kPi / 2,
       ellipseLength / 2},
      {"NURBS", std::make_shared<KvGeNurbCurve3d>(1, std::vector<double>{0, 0, 1, 2, 2},
                                                  std::vector<KvGePoint3d>{KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0),
                                                                           KvGePoint3d(4, 3, 0)}),
       7.0, 1.75 / 4.0, 1.5, 5.5},
      {"composite", Composite(), 7.0, 1.75 / 4.0, 1.5, 5.5},
  };
}

TEST(KvGeCurveLength, LengthParamAtLengthAndSplit) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const KvGeCurve3d& curve = *c.curve;
    KvGeInterval interval;
    curve.getInterval(interval);
    const double lo = interval.lowerBound();
    const double hi = interval.upperBound();
    EXPECT_NEAR(curve.length(), c.length, 1e-7);
    EXPECT_NEAR(curve.length(hi, lo), c.length, 1e-7);  // either order
    EXPECT_NEAR(curve.length(lo - 5.0, hi + 5.0), c.length, 1e-7);  // clamped to the interval
    if (std::string(c.name) != "elliptical arc") {  // a quarter of an ellipse's length is no simple angle
      EXPECT_NEAR(curve.paramAtLength(lo, c.length / 4), c.quarterParam, 1e-7);
    }
    const double quarter = curve.paramAtLength(lo, c.length / 4);
    EXPECT_NEAR(curve.length(lo, quarter), c.length / 4, 1e-7);
    const double back = curve.paramAtLength(hi, c.length / 4, false);
    EXPECT_NEAR(curve.length(back, hi), c.length / 4, 1e-7);
    // Beyond the end gives the end; nothing or a negative length gives the datum.
    EXPECT_EQ(curve.paramAtLength(lo, c.length + 1.0), hi);
    EXPECT_EQ(curve.paramAtLength(hi, c.length + 1.0, false), lo);
    EXPECT_EQ(curve.paramAtLength(quarter, -1.0), quarter);

    KvGeCurve3d* first = nullptr;
    KvGeCurve3d* second = nullptr;
    curve.getSplitCurves(c.splitParam, first, second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::unique_ptr<KvGeCurve3d> a(first), b(second);
    EXPECT_EQ(a->type(), curve.type());
    EXPECT_EQ(b->type(), curve.type());
    EXPECT_NEAR(a->length(), c.firstLength, 1e-7);
    EXPECT_NEAR(b->length(), c.length - c.firstLength, 1e-7);
    KvGePoint3d start, joint, jointAgain, end;
    ASSERT_TRUE(a->hasStartPoint(start) && a->hasEndPoint(joint) && b->hasStartPoint(jointAgain) && b->hasEndPoint(end));
    EXPECT_TRUE(start.isEqualTo(curve.evalPoint(lo), KvGeTol()));
    EXPECT_TRUE(joint.isEqualTo(curve.evalPoint(c.splitParam)));
    EXPECT_TRUE(jointAgain.isEqualTo(joint));
    EXPECT_TRUE(end.isEqualTo(curve.evalPoint(hi)));

    // At (or beyond) the end: the whole curve and nothing after it; at the start: nothing before it.
    const struct {
      double param;
      bool firstWhole;
    } ends[] = {{hi, true}, {hi + 1.0, true}, {hi - 1e-12, true}, {lo, false}, {lo - 1.0, false}};
    for (const auto& e : ends) {
      SCOPED_TRACE(e.param);
      curve.getSplitCurves(e.param, first, second);
      std::unique_ptr<KvGeCurve3d> whole(e.firstWhole ? first : second);
      EXPECT_EQ(e.firstWhole ? second : first, nullptr);
      ASSERT_NE(whole, nullptr);
      EXPECT_TRUE(whole->isEqualTo(curve));
    }
  }
}

TEST(KvGeCurveLength, CurvesThatCannotBeSplit) {
  const KvGeLine3d line(KvGePoint3d(), KvGeVector3d(1, 0, 0));
  const KvGeLineSeg3d segment(KvGePoint3d(), KvGePoint3d(1, 0, 0));
  const struct {
    const KvGeCurve3d* curve;
    double param;
  } cases[] = {{&line, 0.5}, {&segment, std::numeric_limits<double>::quiet_NaN()}};
  KvGeLineSeg3d untouched;
  for (const auto& c : cases) {
    KvGeCurve3d* first = &untouched;
    KvGeCurve3d* second = &untouched;
    c.curve->getSplitCurves(c.param, first, second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
  }
  // An unbounded curve still measures between two parameters and walks from a datum.
  EXPECT_NEAR(line.length(-1.0, 2.0), 3.0, 1e-12);
  EXPECT_NEAR(line.paramAtLength(1.0, 2.5), 3.5, 1e-9);
}

// The composite: pieces in order, a split on a joint, the parameter of a point and an unbounded piece.
TEST(KvGeCurveLength, CompositePiecesAndJoints) {
  const std::shared_ptr<KvGeCurve3d> curve = Composite();
  auto& composite = static_cast<KvGeCompositeCrv3d&>(*curve);
  EXPECT_EQ(composite.type(), KvGe::kCompositeCrv3d);
  ASSERT_EQ(composite.numCurves(), 2);
  std::vector<KvGeCurve3d*> pieces;
  composite.getCurveList(pieces);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_NE(pieces[0], composite.curveAt(0));  // copies
  EXPECT_TRUE(pieces[1]->isEqualTo(*composite.curveAt(1)));
  for (KvGeCurve3d* piece : pieces) delete piece;
  EXPECT_TRUE(composite.evalPoint(1.5).isEqualTo(KvGePoint3d(4, 1.5, 0)));
  EXPECT_NEAR(composite.length(), 7.0, 1e-12);  // the whole length through the derived type
  EXPECT_NEAR(KvGeCircArc3d(KvGePoint3d(), KvGeVector3d(0, 0, 1), 1.0).length(), 2 * kPi, 1e-12);

  KvGeCurve3d* first = nullptr;
  KvGeCurve3d* second = nullptr;
  composite.getSplitCurves(1.0, first, second);
  std::unique_ptr<KvGeCurve3d> a(first), b(second);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(static_cast<KvGeCompositeCrv3d&>(*a).numCurves(), 1);
  EXPECT_EQ(static_cast<KvGeCompositeCrv3d&>(*b).numCurves(), 1);
  EXPECT_NEAR(a->length(), 4.0, 1e-12);

  EXPECT_NEAR(composite.paramOf(KvGePoint3d(5, 2, 0)), 1.0 + 2.0 / 3.0, 1e-9);
  EXPECT_NEAR(KvGeLineSeg3d(KvGePoint3d(), KvGePoint3d(10, 0, 0)).paramOf(KvGePoint3d(3, 1, 0)), 0.3, 1e-9);

  const KvGeRay3d ray(KvGePoint3d(), KvGeVector3d(1, 0, 0));
  KvGeCompositeCrv3d refused;
  EXPECT_FALSE(refused.setCurveList({composite.curveAt(0), &ray}));
  EXPECT_EQ(refused.numCurves(), 0);
}

TEST(KvGeCurveLength, IntervalCarriesItsTolerance) {
  KvGeInterval interval(1e-6);
  KvGeLineSeg3d(KvGePoint3d(), KvGePoint3d(1, 0, 0)).getInterval(interval);
  EXPECT_EQ(interval.tolerance(), 1e-6);
  EXPECT_TRUE(interval.contains(1.0 + 5e-7));
  EXPECT_FALSE(interval.contains(1.0 + 5e-6));
  EXPECT_FALSE(KvGeInterval(0.0, 1.0).contains(1.0 + 1e-11));  // 1e-12 by default
}

}  // namespace KVS_UNITY_ID
}  // namespace
