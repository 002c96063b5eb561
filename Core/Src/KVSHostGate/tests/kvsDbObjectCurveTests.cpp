// kvsDbObject's curve queries over each kind of platform curve, their failures, and the two forms of
// the closest point.
#include "CurveCarrierFixture.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <Host/AcDbCurves.h>
#include <Host/AcGePlane.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvxCtl/Testing/Samples.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestShape;

constexpr double kPi = 3.14159265358979323846;
constexpr double kTol = 1e-10;  // the global tolerance

// It adds no members of its own; the class name groups these tests into one suite on top of the
// inherited setup.
class KvsDbObjectCurveTest : public kvs::testing::gate::CurveCarrierTest {};

// Each vertex gets 0.0 as its second argument, and the expected lengths below are those of
// straight segments. With closed set, the side back to the first vertex comes from the flag and
// not from a repeated point, so three vertices give an end parameter of 3, against 2 when open.
kvsPline3d CurvePolyline(const std::vector<KvGePoint3d>& points, bool closed = false) {
  kvsPline3d pline;
  for (const KvGePoint3d& point : points) pline.addVertex(point, 0.0);
  pline.setClosed(closed);
  return pline;
}

// One distance is compared, so tol bounds the combined error of the three coordinates and not each
// alone. A miss prints the actual point and does not stop the test.
void ExpectPoint(const AcGePoint3d& actual, const AcGePoint3d& expected, double tol = kTol) {
  EXPECT_NEAR(actual.distanceTo(expected), 0.0, tol) << actual.x << "," << actual.y << "," << actual.z;
}

// Each query against values known for the curve.
TEST_F(KvsDbObjectCurveTest, QueriesAnswerFromThePlatformCurve) {
  // The point at 45 degrees on the radius 2 arc has x = y = 2 * cos(pi / 4), which is the square
  // root of 2.
  const double r2 = std::sqrt(2.0);
  struct Case {
    const char* name;
    KvsEntityGeometry item;
    bool closed;
    AcDb::Planarity planarity;
    AcGeVector3d normal;  // of a planar curve's plane, up to its sign
    // What a parameter measures depends on the curve: the line segment runs from 0 to 1, arcs use
    // the angle in radians, and a polyline counts segments whatever their length. The straight
    // polyline has sides of 2 and 4, so 1.5 means all of the first and half of the second.
    double startParam, endParam;
    AcGePoint3d start, end;
    double param;  // a parameter, its point, and the length up to it
    AcGePoint3d atParam;
    // In the closed polyline the sides are 4, 3 and 5 long, so parameter 2.5 lies at 4 + 3 + 2.5 =
    // 9.5, at the middle (2, 1.5, 0) of the closing side.
    double distAtParam;
    double lengthTol;  // lengths that are integrated numerically
    // For the closed polyline, (1, 2, 0) projects onto the closing side's direction (0.8, 0.6) at
    // 0.8 + 1.2 = 2, which gives (1.6, 1.2, 0), at distance 1.
    AcGePoint3d from;  // a point off the curve and the curve point nearest to it
    AcGePoint3d closest;
  } cases[] = {
      {"line segment", KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(1, 2, 3), KvGePoint3d(5, 2, 3))), false,
       AcDb::kLinear, {}, 0, 1, {1, 2, 3}, {5, 2, 3}, 0.75, {4, 2, 3}, 3.0, kTol, {3, 7, 3}, {3, 2, 3}},
      {"circular arc",
       KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(0, 0, 1), KvGeVector3d(1, 0, 0), 2, 0, kPi / 2)),
       false, AcDb::kPlanar, {0, 0, 1}, 0, kPi / 2, {2, 0, 0}, {0, 2, 0}, kPi / 4, {r2, r2, 0}, kPi / 2, kTol,
       {3, 3, 0}, {r2, r2, 0}},
      {"full circle",
       KvsEntityGeometry(KvGeCircArc3d(KvGePoint3d(1, 1, 1), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 0, 1), 1, 0, 2 * kPi)),
       true,
       AcDb::kPlanar, {1, 0, 0}, 0, 2 * kPi, {1, 1, 2}, {1, 1, 2}, kPi, {1, 1, 0}, kPi, kTol, {1, 5, 1}, {1, 2, 1}},
      {"elliptical arc",
       KvsEntityGeometry(KvGeEllipArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0), 3, 1, 0, kPi)),
       false, AcDb::kPlanar, {0, 0, 1}, 0, kPi, {3, 0, 0}, {-3, 0, 0}, kPi / 2, {0, 1, 0}, 3.341223305138832, 1e-9,
       {0, 4, 0}, {0, 1, 0}},
      {"NURBS curve",
       KvsEntityGeometry(KvGeNurbCurve3d(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {2, 4, 0}, {4, 0, 0}})), false,
       AcDb::kPlanar, {0, 0, 1}, 0, 1, {0, 0, 0}, {4, 0, 0}, 1.0, {4, 0, 0}, 5.915771430178363, 1e-9, {2, 5, 0},
       {2, 2, 0}},
      {"polyline", KvsEntityGeometry(CurvePolyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}})), false, AcDb::kPlanar,
       {0, 0, 1}, 0, 2, {0, 0, 0}, {4, 3, 0}, 1.5, {4, 1.5, 0}, 5.5, kTol, {5, 1, 0}, {4, 1, 0}},
      {"closed polyline", KvsEntityGeometry(CurvePolyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}}, true)), true,
       AcDb::kPlanar, {0, 0, 1}, 0, 3, {0, 0, 0}, {0, 0, 0}, 2.5, {2, 1.5, 0}, 9.5, kTol, {1, 2, 0}, {1.6, 1.2, 0}},
      {"straight polyline off the XY plane", KvsEntityGeometry(CurvePolyline({{1, 2, 3}, {1, 2, 5}, {1, 2, 9}})),
       false, AcDb::kLinear, {}, 0, 2, {1, 2, 3}, {1, 2, 9}, 1.5, {1, 2, 7}, 4.0, kTol, {4, 2, 8}, {1, 2, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId id = AppendCurve(c.item);
    // A failed ASSERT inside the lambda returns from the lambda only, so the remaining rows still
    // run.
    With(id, AcDb::kForRead, [&](kvsDbObject* carrier) {
      EXPECT_EQ(carrier->isClosed(), c.closed);
      // False is expected for the planar rows as well; the planarity itself is read through
      // getPlane.
      EXPECT_FALSE(carrier->isPlanar());
      AcGePlane plane;
      // No row expects kNonPlanar, so an output left unwritten fails the comparison.
      AcDb::Planarity planarity = AcDb::kNonPlanar;
      ASSERT_EQ(carrier->getPlane(plane, planarity), Acad::eOk);
      EXPECT_EQ(planarity, c.planarity);
      // A straight curve lies in infinitely many planes, so a linear row can only require that the
      // returned plane contains its points; the normal is compared for planar rows alone.
      for (const AcGePoint3d& on : {c.start, c.end, c.atParam, c.closest}) EXPECT_NEAR(plane.distanceTo(on), 0.0, kTol);
      if (c.planarity == AcDb::kPlanar) {
        // The absolute dot product of two unit vectors is 1 for parallel and for opposite normals,
        // so either side of the plane passes.
        EXPECT_NEAR(std::fabs(plane.normal().dotProduct(c.normal.normal())), 1.0, kTol);
      }

      double param = -1;
      ASSERT_EQ(carrier->getStartParam(param), Acad::eOk);
      EXPECT_NEAR(param, c.startParam, kTol);
      ASSERT_EQ(carrier->getEndParam(param), Acad::eOk);
      EXPECT_NEAR(param, c.endParam, kTol);
      AcGePoint3d point;
      ASSERT_EQ(carrier->getStartPoint(point), Acad::eOk);
      ExpectPoint(point, c.start);
      ASSERT_EQ(carrier->getEndPoint(point), Acad::eOk);
      ExpectPoint(point, c.end);
      ASSERT_EQ(carrier->getPointAtParam(c.param, point), Acad::eOk);
      ExpectPoint(point, c.atParam);
      // On the full circle (1, 1, 2) belongs to both 0 and 2 pi, so a row at that end could not
      // expect one answer. The NURBS row also uses its end parameter, but that curve is open and
      // the inverse is still checked.
      if (c.param != c.endParam || !c.closed) {  // a closed curve's end point is also its start
        ASSERT_EQ(carrier->getParamAtPoint(c.atParam, param), Acad::eOk);
        EXPECT_NEAR(param, c.param, 1e-8);
      }
      double dist = -1;
      ASSERT_EQ(carrier->getDistAtParam(c.param, dist), Acad::eOk);
      EXPECT_NEAR(dist, c.distAtParam, c.lengthTol);
      // The input is the table's length and not the dist just computed, so an error in
      // getDistAtParam cannot cancel out here.
      ASSERT_EQ(carrier->getParamAtDist(c.distAtParam, param), Acad::eOk);
      EXPECT_NEAR(param, c.param, 1e-8);
      ASSERT_EQ(carrier->getClosestPointTo(c.from, point), Acad::eOk);
      ExpectPoint(point, c.closest, 1e-9);
    });
  }
}

// Whatever keeps the curve from being read answers eNotApplicable (isClosed false) and names the cause.
TEST_F(KvsDbObjectCurveTest, QueriesFailWithoutACurve) {
  struct Case {
    const char* name;
    // A function and not a ready id, so each carrier is built within its own row's turn and trace.
    std::function<AcDbObjectId()> make;
    const char* text;
  } cases[] = {
      {"no platform object", [&] { return kvs::testing::gate::AppendCarrier(m_db, nullptr); },
       "RETERRIF3 marco, expr: !m_pDbObject || !m_pDbObject->m_pSink.p "},
      {"no sink",
       [&] {
         // The platform object exists but is given no sink, so the second half of the same
         // condition has to catch it.
         MObjPtr<IKvDbObject> platform(static_cast<IKvDbObject*>(new kvs::testing::gate::CurveSyncEntity));
         return kvs::testing::gate::AppendCarrier(m_db, platform.p);
       },
       "RETERRIF3 marco, expr: !m_pDbObject || !m_pDbObject->m_pSink.p "},
      {"the query fails",
       [&] {
         TestShape* shape = nullptr;
         const AcDbObjectId id = AppendCurve(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(), KvGePoint3d(1, 0, 0))), &shape);
         // The carrier holds a valid line and only the query's answer is turned into a failure.
         // This must follow AppendCurve, which fills in shape.
         shape->curveAnswer = E_FAIL;
         return id;
       },
       "ERRRET3 marco, expr:GetSinkCurve(m_pDbObject->m_pSink.p, item, properties) "},
      {"an item without a curve", [&] { return AppendCurve(KvsEntityGeometry(KvGePoint3d(1, 2, 3))); },
       "RETERRIF3 marco, expr: !pCurve "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AcDbObjectId id = c.make();
    // Counted after make, so lines logged while the carrier was being built do not pass for the
    // queries' report.
    const std::size_t before = MonitorLines().size();
    With(id, AcDb::kForRead, [&](kvsDbObject* carrier) {
      EXPECT_FALSE(carrier->isClosed());
      AcGePlane plane;
      AcDb::Planarity planarity = AcDb::kNonPlanar;
      EXPECT_EQ(carrier->getPlane(plane, planarity), Acad::eNotApplicable);
      // The 7 is a marker: after all the queries it must still be there, so none that returns a
      // number may write its output on failure.
      double value = 7;
      AcGePoint3d point(7, 7, 7);
      EXPECT_EQ(carrier->getStartParam(value), Acad::eNotApplicable);
      EXPECT_EQ(carrier->getEndParam(value), Acad::eNotApplicable);
      EXPECT_EQ(carrier->getStartPoint(point), Acad::eNotApplicable);
      EXPECT_EQ(carrier->getEndPoint(point), Acad::eNotApplicable);
      EXPECT_EQ(carrier->getPointAtParam(0.5, point), Acad::eNotApplicable);
      EXPECT_EQ(carrier->getParamAtPoint(AcGePoint3d(), value), Acad::eNotApplicable);
      EXPECT_EQ(carrier->getDistAtParam(0.5, value), Acad::eNotApplicable);
      EXPECT_EQ(carrier->getParamAtDist(0.5, value), Acad::eNotApplicable);
      EXPECT_EQ(carrier->getClosestPointTo(AcGePoint3d(), point), Acad::eNotApplicable);
      EXPECT_EQ(carrier->getClosestPointTo(AcGePoint3d(), AcGeVector3d(0, 0, 1), point), Acad::eNotApplicable);
      EXPECT_EQ(value, 7.0);
    });
    const std::vector<std::string> lines = MonitorLines();
    // The first two rows expect the same text, so without the growth check a line left by the
    // first could satisfy the second. It also keeps back() from being called on an empty list.
    ASSERT_GT(lines.size(), before);
    EXPECT_NE(lines.back().find(c.text), std::string::npos) << lines.back();
  }
}

// With extend both forms decline (the host falls back) and trace it; the direction form starts from
// the given point and answers a failed projection as a failure.
TEST_F(KvsDbObjectCurveTest, ClosestPointForms) {
  const AcDbObjectId id = AppendCurve(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, 0, 0), KvGePoint3d(10, 0, 0))));
  const AcGePoint3d given(3, 5, 5);
  With(id, AcDb::kForRead, [&](kvsDbObject* carrier) {
    AcGePoint3d result(9, 9, 9);
    EXPECT_EQ(carrier->getClosestPointTo(given, result, Adesk::kTrue), Acad::eNotImplementedYet);
    EXPECT_TRUE(Logged("Method kvsDbObject::getClosestPointTo is not implemented"));
    // This form leaves the caller's point untouched when it declines, whereas the direction form
    // below has already replaced it with the given point.
    EXPECT_EQ(result, AcGePoint3d(9, 9, 9));

    struct Case {
      const char* name;
      AcGePoint3d from;
      AcGeVector3d direction;
      Adesk::Boolean extend;
      Acad::ErrorStatus status;
      // For the slant, (3, 5, 5) minus 5 times (0, 1, 1) is (3, 0, 0), which is on the segment.
      // Going down from (14, 1, 9) misses the curve, and as x = 14 is beyond its end at 10, the
      // end point is the answer.
      AcGePoint3d result;
    } cases[] = {
        {"extend", given, {0, 1, 1}, Adesk::kTrue, Acad::eNotImplementedYet, given},
        {"zero direction", given, {0, 0, 0}, Adesk::kFalse, Acad::eNotApplicable, given},
        {"along a slant", given, {0, 1, 1}, Adesk::kFalse, Acad::eOk, {3, 0, 0}},
        {"straight down, past the end", {14, 1, 9}, {0, 0, -1}, Adesk::kFalse, Acad::eOk, {10, 0, 0}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // Reset for each row because the first two both expect the given point; otherwise the second
      // could pass on the value left by the first.
      result.set(9, 9, 9);
      EXPECT_EQ(carrier->getClosestPointTo(c.from, c.direction, result, c.extend), c.status);
      ExpectPoint(result, c.result, 1e-9);
    }
  });
}

}  // namespace KVS_UNITY_ID
}  // namespace
