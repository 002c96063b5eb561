// Lengths along lightweight polylines, and the areas of polylines, arcs, ellipses and splines closed by
// their chords.
#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbFiler.h>
#include <Host/AcDbPolyline.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <utility>

#include "GeArraySamples.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::Points;
using kvs::testing::host::Doubles;

constexpr double kPi = std::numbers::pi;

// A lightweight polyline through (x, y, bulge) vertices.
std::unique_ptr<AcDbPolyline> Polyline(std::initializer_list<std::array<double, 3>> vertices, bool closed) {
  auto polyline = std::make_unique<AcDbPolyline>();
  unsigned index = 0;
  for (const auto& [x, y, bulge] : vertices) polyline->addVertexAt(index++, AcGePoint2d(x, y), bulge);
  polyline->setClosed(closed);
  return polyline;
}

// A NURBS spline with clamped knots (degree + 1 zeros, the given inner knots, degree + 1 ones).
std::unique_ptr<AcDbSpline> Spline(int degree, AcGePoint3dArray points, std::initializer_list<double> inner = {},
                                   AcGeDoubleArray weights = {}) {
  AcGeDoubleArray knots;
  for (int i = 0; i <= degree; ++i) knots.append(0.0);
  for (double k : inner) knots.append(k);
  for (int i = 0; i <= degree; ++i) knots.append(1.0);
  return std::make_unique<AcDbSpline>(degree, !weights.isEmpty(), false, false, points, knots, weights);
}

// A closed 10 by 10 square measures 40 along and 100 inside; bulges count along and inside, an arc
// outwards adding its half disc and one inwards taking it away; an open polyline has a length but no
// area; a polyline without a segment has neither.
TEST(CurveQueries, LightweightPolylineLengths) {
  struct Row {
    const char* name;
    std::function<std::unique_ptr<AcDbPolyline>()> make;
    double midParam, midDist, length;
    Acad::ErrorStatus areaStatus;
    double area;
  } rows[] = {
      {"closed square", [] { return Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true); }, 1.5, 15, 40,
       Acad::eOk, 100},
      {"clockwise square", [] { return Polyline({{0, 0, 0}, {0, 10, 0}, {10, 10, 0}, {10, 0, 0}}, true); }, 2.5, 25,
       40, Acad::eOk, 100},
      {"half circle out", [] { return Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 1}, {0, 2, 0}}, true); }, 2.5,
       4 + kPi / 2, 6 + kPi, Acad::eOk, 4 + kPi / 2},
      {"half circle in", [] { return Polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, -1}, {0, 2, 0}}, true); }, 3.5,
       4 + kPi + 1, 6 + kPi, Acad::eOk, 4 - kPi / 2},
      {"open", [] { return Polyline({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, false); }, 0.5, 1.5, 7, Acad::eNotApplicable,
       -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<AcDbPolyline> polyline = row.make();
    double dist = -1, endParam = 0, area = -1;
    ASSERT_EQ(polyline->getDistAtParam(row.midParam, dist), Acad::eOk);
    EXPECT_NEAR(dist, row.midDist, 1e-12);
    ASSERT_EQ(polyline->getEndParam(endParam), Acad::eOk);
    ASSERT_EQ(polyline->getDistAtParam(endParam, dist), Acad::eOk);
    EXPECT_NEAR(dist, row.length, 1e-12);
    dist = 77;
    EXPECT_EQ(polyline->getDistAtParam(endParam + 0.1, dist), Acad::eInvalidInput);
    EXPECT_EQ(polyline->getDistAtParam(std::nan(""), dist), Acad::eInvalidInput);
    EXPECT_EQ(dist, 77);
    ASSERT_EQ(polyline->getArea(area), row.areaStatus);
    EXPECT_NEAR(area, row.area, 1e-12);
  }
  const std::unique_ptr<AcDbPolyline> single = Polyline({{1, 1, 0}}, true);
  double value = 77;
  EXPECT_EQ(single->getDistAtParam(0, value), Acad::eNotApplicable);
  EXPECT_EQ(single->getArea(value), Acad::eNotApplicable);
  EXPECT_EQ(value, 77);
}

// A closed polyline read from a filed record whose second vertex is not a number: the setters refuse
// one, a damaged drawing file can still hold it.
AcDbPolyline* PolylineWithANanVertex() {
  class NanPointFiler final : public AcDbMemoryDwgFiler {
   public:
    Acad::ErrorStatus readPoint2d(AcGePoint2d* value) override {
      const Acad::ErrorStatus status = AcDbMemoryDwgFiler::readPoint2d(value);
      if (++m_points == 2) value->x = std::nan("");
      return status;
    }
    int m_points = 0;
  };
  const std::unique_ptr<AcDbPolyline> source = Polyline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true);
  NanPointFiler filer;
  EXPECT_EQ(source->dwgOutFields(&filer), Acad::eOk);
  filer.rewind();
  auto* read = new AcDbPolyline;
  EXPECT_EQ(read->dwgInFields(&filer), Acad::eOk);
  AcGePoint2d second;
  EXPECT_EQ(read->getPointAt(1, second), Acad::eOk);
  EXPECT_TRUE(std::isnan(second.x));
  return read;
}

// Arcs, elliptical arcs and planar splines enclose the region between them and their chord; a whole
// ellipse or a closed spline its inside. Parts of a spline on either side of its chord cancel. A spline
// off any plane, or no curve yet, answers eNotApplicable and leaves the area alone.
TEST(CurveQueries, AreasClosedByTheChord) {
  const double halfRoot = std::sqrt(0.5);
  struct Row {
    const char* name;
    std::function<AcDbCurve*()> make;
    Acad::ErrorStatus status;
    double area;
  } rows[] = {
      {"half arc", [] { return new AcDbArc(AcGePoint3d(1, 1, 0), AcGeVector3d::kZAxis, 2, 0, kPi); }, Acad::eOk,
       2 * kPi},
      {"quarter arc through zero, tilted",
       [] { return new AcDbArc(AcGePoint3d(0, 0, 5), AcGeVector3d(1, 1, 1), 1, 1.75 * kPi, 0.25 * kPi); }, Acad::eOk,
       kPi / 4 - 0.5},
      {"three quarter arc", [] { return new AcDbArc(AcGePoint3d(), AcGeVector3d::kZAxis, 1, 0, 1.5 * kPi); },
       Acad::eOk, 0.75 * kPi + 0.5},
      {"whole ellipse",
       [] { return new AcDbEllipse(AcGePoint3d(1, 0, 0), AcGeVector3d::kZAxis, AcGeVector3d(3, 0, 0), 0.5); },
       Acad::eOk, kPi * 3 * 1.5},
      {"half ellipse",
       [] {
         return new AcDbEllipse(AcGePoint3d(), AcGeVector3d::kZAxis, AcGeVector3d(0, 4, 0), 0.5, 0.5 * kPi, 1.5 * kPi);
       },
       Acad::eOk, kPi * 4 * 2 / 2},
      {"parabola", [] { return Spline(2, Points({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}})).release(); }, Acad::eOk, 4.0 / 3},
      {"parabola upright", [] { return Spline(2, Points({{5, 0, 0}, {5, 1, 2}, {5, 2, 0}})).release(); }, Acad::eOk,
       4.0 / 3},
      {"rational quarter circle",
       [=] {
         return Spline(2, Points({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), {}, Doubles({1, halfRoot, 1})).release();
       },
       Acad::eOk, kPi / 4 - 0.5},
      {"S across its chord", [] { return Spline(3, Points({{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 0, 0}})).release(); },
       Acad::eOk, 0},
      {"closed square of lines",
       [] { return Spline(1, Points({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}}), {0.25, 0.5, 0.75}).release(); },
       Acad::eOk, 4},
      {"on a line", [] { return Spline(2, Points({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}})).release(); }, Acad::eOk, 0},
      {"off any plane", [] { return Spline(2, Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}), {0.5}).release(); },
       Acad::eNotApplicable, 77},
      {"no curve yet", [] { return new AcDbSpline; }, Acad::eNotApplicable, 77},
      // The angles are measured from the major axis: pi/4 and 3 pi/4 are the parameters t with tan t =
      // 2 tan(angle), whose chord cuts off ab/2 (sweep - sin sweep), sin sweep being 0.8.
      {"elliptical arc off the axes",
       [] {
         return new AcDbEllipse(AcGePoint3d(), AcGeVector3d::kZAxis, AcGeVector3d(4, 0, 0), 0.5, kPi / 4,
                                3 * kPi / 4);
       },
       Acad::eOk, 4 * (kPi - 2 * std::atan(2.0) - 0.8)},
      // Hostile values: a bulge whose radius squared overflows, a square far from the origin, knots far
      // from zero, a vertex that is not a number.
      {"bulge of 1e-160",
       [] { return Polyline({{0, 0, 1e-160}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true).release(); }, Acad::eOk,
       100},
      {"square at (1e9, 1e9)",
       [] { return Polyline({{1e9, 1e9, 0}, {1e9 + 10, 1e9, 0}, {1e9 + 10, 1e9 + 10, 0}, {1e9, 1e9 + 10, 0}}, true).release(); },
       Acad::eOk, 100},
      {"parabola with knots at 1e17",
       [] {
         return new AcDbSpline(2, false, false, false, Points({{0, 0, 0}, {1, 2, 0}, {2, 0, 0}}),
                               Doubles({1e17, 1e17, 1e17, 1e17 + 1024, 1e17 + 1024, 1e17 + 1024}), AcGeDoubleArray());
       },
       Acad::eOk, 4.0 / 3},
      {"vertex not a number", [] { return PolylineWithANanVertex(); }, Acad::eNotApplicable, 77},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<AcDbCurve> curve(row.make());
    double area = 77;
    ASSERT_EQ(curve->getArea(area), row.status);
    EXPECT_NEAR(area, row.area, 1e-9);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
