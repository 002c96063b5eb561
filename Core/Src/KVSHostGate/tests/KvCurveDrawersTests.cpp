// Tests of the triangle and curve drawers: the primitives and their key arguments, the fill type they
// set or put back, the elliptical arc's tilt as the host reads it, spline sampling, and curves by type.
#include "KVSEntity/KvDrawers.h"

#include "GateHostFixture.h"

#include <Host/Testing/GiRecorder.h>
#include <Host/Testing/HostTesting.h>
#include <KvsHostBridge.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::GiRecord;
using kvs::testing::host::GiRecorder;

constexpr double kPi = 3.14159265358979323846;

// The fixture draws into m_gi, which records primitives together with the traits in force when
// they were drawn, so a test can look at arguments and settings after the drawer has returned.
class KvCurveDrawersTest : public kvs::testing::gate::GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
  }

  AcGiCommonDraw* Draw() { return &m_gi.worldDraw(); }
  // The primitive names in call order.
  std::vector<std::string> Names() const {
    // The names are copied out of the records, so the list stays usable after m_gi.clear().
    std::vector<std::string> names;
    for (const GiRecord* record : m_gi.primitives()) names.push_back(record->name);
    return names;
  }

  GiRecorder m_gi;
};

TEST_F(KvCurveDrawersTest, TriangleIsAShellFilledAsAskedWithTheFillTypePutBack) {
  kvsTriangle triangle;
  triangle.points[0] = KvGePoint3d(1, 1, 0);
  triangle.points[1] = KvGePoint3d(3, 1, 0);
  triangle.points[2] = KvGePoint3d(2, 4, 1);
  for (const bool filled : {false, true}) {
    SCOPED_TRACE(filled);
    m_gi.clear();
    // Starting from Never makes the filled pass change the setting, so the last check of the loop
    // shows that it was put back.
    Draw()->subEntityTraits().setFillType(kAcGiFillNever);
    // The shell flag outlives a draw. Without clearing it, the second pass could find it still set
    // by the first.
    KvClearShellEmitted();
    KvDrawTriangle(triangle, Draw(), filled);
    ASSERT_EQ(m_gi.primitives("shell").size(), 1u);
    const GiRecord& shell = *m_gi.primitives("shell")[0];
    // The face list is a vertex count followed by that many point indices: 3, then points 0, 1 and
    // 2.
    EXPECT_EQ(shell.faceList, (std::vector<Adesk::Int32>{3, 0, 1, 2}));
    ASSERT_EQ(shell.points.size(), 3u);
    EXPECT_EQ(shell.points[2], AcGePoint3d(2, 4, 1));
    // The record's traits date from the shell call itself, while the fill type read from Draw()
    // below is the one left after the drawer returned.
    EXPECT_EQ(shell.traits.fillType, filled ? kAcGiFillAlways : kAcGiFillNever);
    EXPECT_TRUE(shell.autoNormals);
    EXPECT_TRUE(KvShellEmitted());
    EXPECT_EQ(Draw()->subEntityTraits().fillType(), kAcGiFillNever) << "the fill type found";
  }
  // The opposite case: Always is set and no fill is asked for, so the drawer has to switch to
  // Never and back. The recorder still holds the shell of the loop's last pass, hence back() to
  // reach the new one.
  Draw()->subEntityTraits().setFillType(kAcGiFillAlways);
  KvDrawTriangle(triangle, Draw(), false);
  EXPECT_EQ(m_gi.primitives("shell").back()->traits.fillType, kAcGiFillNever);
  EXPECT_EQ(Draw()->subEntityTraits().fillType(), kAcGiFillAlways);
}

TEST_F(KvCurveDrawersTest, CircularArcsAreCirclesWhenClosedAndNeverFilled) {
  // With Always set first, the Never found afterwards must come from the drawer. Unlike the
  // triangle drawer, this one leaves its own fill type in place.
  Draw()->subEntityTraits().setFillType(kAcGiFillAlways);
  KvDrawCircArc(KvGeCircArc3d(KvGePoint3d(1, 2, 0), KvGeVector3d(0, 0, 1), 3.0), Draw());
  EXPECT_EQ(Draw()->subEntityTraits().fillType(), kAcGiFillNever);
  // The arc runs from pi/2 to pi with radius 2 and its reference along X, so it starts at the
  // centre plus (0, 2, 0) and sweeps pi - pi/2 = pi/2.
  KvDrawCircArc(
      KvGeCircArc3d(KvGePoint3d(1, 2, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 2.0, kPi / 2, kPi),
      Draw());
  ASSERT_EQ(Names(), (std::vector<std::string>{"circle", "circularArc"}));
  const GiRecord& circle = *m_gi.primitives("circle")[0];
  EXPECT_EQ(circle.points[0], AcGePoint3d(1, 2, 0));
  EXPECT_EQ(circle.values[0], 3.0);
  EXPECT_EQ(circle.traits.fillType, kAcGiFillNever);
  const GiRecord& arc = *m_gi.primitives("circularArc")[0];
  EXPECT_EQ(arc.points[0], AcGePoint3d(1, 2, 0));
  ASSERT_EQ(arc.vectors.size(), 2u);
  // Compared with a tolerance, because the cosine of kPi / 2 is not exactly zero in doubles.
  EXPECT_TRUE(arc.vectors[1].isEqualTo(AcGeVector3d(0, 2, 0))) << "start point minus centre";
  EXPECT_DOUBLE_EQ(arc.values[0], 2.0);
  EXPECT_DOUBLE_EQ(arc.values[1], kPi / 2) << "sweep";
  EXPECT_EQ(arc.number, kAcGiArcSimple);
}

TEST_F(KvCurveDrawersTest, EllipticalArcTiltTurnsTheHostsReferenceOntoTheMajorAxis) {
  // The angles tell wrong formulas apart: an arcsine alone would give 60 degrees for the 120
  // degree row, and an arccosine alone would lose the sign of the -45 degrees.
  struct Row {
    const char* what;
    KvGeVector3d normal;
    double majorAngle;  // about the normal, from its perpendicular vector
  } rows[] = {
      {"plan, 30 degrees", {0, 0, 1}, kPi / 6},
      {"plan, 120 degrees", {0, 0, 1}, 2 * kPi / 3},
      {"reversed normal", {0, 0, -1}, kPi / 6},
      {"slanted normal", KvGeVector3d(1, 2, 2).normal(), -kPi / 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_gi.clear();
    const KvGeVector3d reference = row.normal.perpVector().normal();
    // Turns the unit reference about the unit normal by majorAngle: the cosine goes along the
    // reference, the sine along normal x reference. The result has length 1 and stays
    // perpendicular to the normal.
    const KvGeVector3d major =
        reference * std::cos(row.majorAngle) + row.normal.crossProduct(reference) * std::sin(row.majorAngle);
    // Taking normal x major keeps the axes right-handed, so major x minor gives back row.normal,
    // for the reversed normal too.
    const KvGeVector3d minor = row.normal.crossProduct(major);
    KvDrawEllipticalArc(KvGeEllipArc3d(KvGePoint3d(5, 6, 7), major, minor, 4.0, 1.5, 0.25, 2.5), Draw());
    ASSERT_EQ(m_gi.primitives("ellipticalArc").size(), 1u);
    const GiRecord& arc = *m_gi.primitives("ellipticalArc")[0];
    EXPECT_EQ(arc.points[0], AcGePoint3d(5, 6, 7));
    ASSERT_EQ(arc.values.size(), 5u);
    EXPECT_EQ(arc.values[0], 4.0);
    EXPECT_EQ(arc.values[1], 1.5);
    EXPECT_EQ(arc.values[2], 0.25);
    EXPECT_EQ(arc.values[3], 2.5);
    // The host's major axis: the normal's perpendicular vector turned by the tilt about the normal.
    const AcGeVector3d normal = arc.vectors[0];
    // Rebuilding the axis, instead of comparing values[4] with majorAngle, accepts a tilt that
    // differs by a full turn but not one of the wrong sign, which for 30 degrees would end 60
    // degrees off.
    const AcGeVector3d hostMajor =
        normal.perpVector().normal().transformBy(AcGeMatrix3d::rotation(arc.values[4], normal));
    EXPECT_TRUE(hostMajor.isEqualTo(kv2ac(major), AcGeTol()))
        << hostMajor.x << "," << hostMajor.y << "," << hostMajor.z;
    EXPECT_EQ(arc.number, kAcGiArcSimple);
  }
}

TEST_F(KvCurveDrawersTest, SplinesAreSampledAtTheCurveDeviationOfTheirFirstPoint) {
  // With these knots the curve is one parabola, x = 1 + 2t and y = 4t(1 - t), running from (1, 0)
  // over (2, 1) to (3, 0).
  const KvGeNurbCurve3d curve(2, {0, 0, 0, 1, 1, 1},
                              {KvGePoint3d(1, 0, 0), KvGePoint3d(2, 2, 0), KvGePoint3d(3, 0, 0)});
  m_gi.setDeviation(kAcGiMaxDevForCurve, 0.001);
  KvDrawSpline(curve, Draw());
  ASSERT_EQ(m_gi.deviationQuestions().size(), 1u);
  EXPECT_EQ(m_gi.deviationQuestions()[0].type, kAcGiMaxDevForCurve);
  EXPECT_EQ(m_gi.deviationQuestions()[0].point, AcGePoint3d(1, 0, 0));
  ASSERT_EQ(m_gi.primitives("polyline").size(), 1u);
  const std::vector<AcGePoint3d> fine = m_gi.primitives("polyline")[0]->points;
  // Eight evenly spread points make 7 chords, each 2/7 wide in x and missing the parabola by about
  // 0.02 in y. That is too coarse for a deviation of 0.001.
  ASSERT_GT(fine.size(), 8u);
  EXPECT_EQ(fine.front(), AcGePoint3d(1, 0, 0));
  EXPECT_EQ(fine.back(), AcGePoint3d(3, 0, 0));
  // Putting t = (x - 1) / 2 into the curve gives y = (x - 1)(3 - x), for example 1 at x = 2.
  for (const AcGePoint3d& point : fine) EXPECT_NEAR(point.y, 2 * (point.x - 1) * (3 - point.x) / 2, 0.01);

  m_gi.clear();
  m_gi.setDeviation(kAcGiMaxDevForCurve, 0.1);
  KvDrawSpline(curve, Draw());
  ASSERT_EQ(m_gi.primitives("polyline").size(), 1u);
  EXPECT_LT(m_gi.primitives("polyline")[0]->points.size(), fine.size())
      << "a coarser deviation, fewer points";

  m_gi.clear();
  m_gi.setDeviation(kAcGiMaxDevForCurve, 0.0);
  KvDrawSpline(curve, Draw());
  EXPECT_TRUE(m_gi.primitives().empty()) << "a deviation that cannot sample draws nothing";

  // The deviation of 0.0 is still set and the recorder still empty, so the one polyline found
  // below shows that fit points are joined without needing a usable deviation.
  KvGeNurbCurve3d fitOnly;
  fitOnly.setFitData({KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(2, 0, 0)}, 0.0, false,
                     KvGeVector3d(), KvGeVector3d());
  ASSERT_EQ(fitOnly.numControlPoints(), 0);
  KvDrawSpline(fitOnly, Draw());
  ASSERT_EQ(m_gi.primitives("polyline").size(), 1u);
  EXPECT_EQ(m_gi.primitives("polyline")[0]->points.size(), 3u) << "fit data alone: its chords";
}

TEST_F(KvCurveDrawersTest, CurvesDrawByTheirType) {
  const KvGeLineSeg3d line(KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0));
  // The arc starts at (2, 0), where the line ends, bulges through (3, 1) and ends at (2, 2), where
  // the spline starts, so the composite's pieces join end to end.
  const KvGeCircArc3d arc(KvGePoint3d(2, 1, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(0, -1, 0), 1.0, 0.0, kPi);
  const KvGeEllipArc3d ellipse(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 2.0, 1.0,
                               0.0, kPi);
  const KvGeNurbCurve3d spline(1, {0, 0, 1, 1}, {KvGePoint3d(2, 2, 0), KvGePoint3d(0, 2, 0)});
  const KvGeCompositeCrv3d composite({&line, &arc, &spline});
  struct Row {
    const char* what;
    const KvGeCurve3d* curve;
    std::vector<std::string> primitives;
  } rows[] = {
      {"line segment", &line, {"polyline"}},
      {"circular arc", &arc, {"circularArc"}},
      {"full circle", new KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), 1.0), {"circle"}},
      {"elliptical arc", &ellipse, {"ellipticalArc"}},
      {"NURBS curve", &spline, {"polyline"}},
      {"composite, piece by piece", &composite, {"polyline", "circularArc", "polyline"}},
      {"infinite line", new KvGeLine3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0)), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_gi.clear();
    KvDrawCurve(row.curve, Draw());
    EXPECT_EQ(Names(), row.primitives);
  }
  // The table holds plain pointers and two of its curves were made with new, so they are deleted
  // by index: 2 is the full circle, 6 the infinite line. Reordering the rows means changing these
  // numbers.
  delete rows[2].curve;
  delete rows[6].curve;
  m_gi.clear();
  KvDrawCurve(&line, Draw());
  EXPECT_EQ(m_gi.primitives("polyline")[0]->points, (std::vector<AcGePoint3d>{{0, 0, 0}, {2, 0, 0}}));
  // Checked before the null case below, so it also covers the loop: the infinite line draws
  // nothing and reports nothing.
  EXPECT_TRUE(MonitorLines().empty());

  m_gi.clear();
  // A null curve differs from an unsupported one: it draws nothing as well, but leaves one error
  // line with the code of E_POINTER.
  KvDrawCurve(nullptr, Draw());
  EXPECT_TRUE(m_gi.primitives().empty());
  EXPECT_EQ(MonitorLines(),
            (std::vector<std::string>{"ERROR(80004003) 'RETERRIF3VOID marco, expr: !pCurve '"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
