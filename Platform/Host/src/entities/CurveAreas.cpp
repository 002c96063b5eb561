// The areas of arcs, ellipses and splines: each curve closed by the chord from its end back to its start.
#include <Host/AcDbCurves.h>
#include <GeoCore/GeCurveMath.h>
#include <GeoCore/GeNurbs.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "entities/EntitySupport.h"

using kvs::standin::GeNurbsDef;
using kvs::standin::GeNurbsStatus;
using kvs::standin::kGeTwoPi;

namespace {

// The area between an arc of the unit circle swept through `sweep` (in (0, 2 pi]) and its chord, for
// a circle scaled by a and b along its axes: the sector less (or, past a half turn, plus) the triangle
// of the chord and the centre.
double SegmentArea(double a, double b, double sweep) { return a * b * (sweep - std::sin(sweep)) / 2.0; }

// Eight-point Gauss-Legendre nodes (positive half) and weights on [-1, 1].
constexpr double kNodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363};
constexpr double kWeights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763};

// A NURBS curve seen in a plane: its points' coordinates along the plane's axes, from an origin.
class PlaneCurve {
 public:
  PlaneCurve(const GeNurbsDef& def, const AcGePoint3d& origin, const AcGeVector3d& xAxis, const AcGeVector3d& yAxis)
      : m_def(def), m_origin(origin), m_xAxis(xAxis), m_yAxis(yAxis) {}

  bool At(double t, double& u, double& v) const {
    double xyz[3] = {0, 0, 0};
    if (kvs::standin::GeNurbsEvaluate(m_def, t, xyz) != GeNurbsStatus::kOk) return false;
    const AcGeVector3d offset = AcGePoint3d(xyz[0], xyz[1], xyz[2]) - m_origin;
    u = offset.dotProduct(m_xAxis);
    v = offset.dotProduct(m_yAxis);
    return true;
  }

  // The integrand u v' - v u' at t, the derivatives by central differences with one Richardson step
  // (step h inside the piece the caller integrates over).
  bool Integrand(double t, double h, double& value) const {
    double u = 0, v = 0, du = 0, dv = 0, du2 = 0, dv2 = 0;
    if (!At(t, u, v) || !Difference(t, h, du, dv) || !Difference(t, h / 2, du2, dv2)) return false;
    du = (4 * du2 - du) / 3;
    dv = (4 * dv2 - dv) / 3;
    value = u * dv - v * du;
    return std::isfinite(value);
  }

 private:
  bool Difference(double t, double h, double& du, double& dv) const {
    double u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    if (!At(t - h, u0, v0) || !At(t + h, u1, v1)) return false;
    du = (u1 - u0) / (2 * h);
    dv = (v1 - v0) / (2 * h);
    return true;
  }

  const GeNurbsDef& m_def;
  AcGePoint3d m_origin;
  AcGeVector3d m_xAxis, m_yAxis;
};

// Twice the signed area between a curve and its chord: the integral of u v' - v u' along the curve, in
// coordinates from its start (where the chord's own term vanishes), by Gauss-Legendre over quarters of
// each knot span, where the curve is smooth.
bool TwiceSignedArea(const GeNurbsDef& def, const AcGePoint3d& start, const AcGeVector3d& xAxis,
                     const AcGeVector3d& yAxis, double& twice) {
  double lower = 0, upper = 0;
  if (kvs::standin::GeNurbsInterval(def, lower, upper) != GeNurbsStatus::kOk || !(upper > lower)) return false;
  std::vector<double> breaks = {lower};
  for (double knot : def.knots)
    if (knot > breaks.back() && knot < upper) breaks.push_back(knot);
  breaks.push_back(upper);

  const PlaneCurve curve(def, start, xAxis, yAxis);
  twice = 0.0;
  for (std::size_t span = 0; span + 1 < breaks.size(); ++span) {
    const double step = (breaks[span + 1] - breaks[span]) / 4;
    for (int quarter = 0; quarter < 4; ++quarter) {
      const double middle = breaks[span] + step * (quarter + 0.5), half = step / 2;
      for (int i = 0; i < 4; ++i) {
        for (const double side : {-1.0, 1.0}) {
          double value = 0;
          if (!curve.Integrand(middle + side * kNodes[i] * half, step * 1e-3, value)) return false;
          twice += kWeights[i] * half * value;
        }
      }
    }
  }
  return std::isfinite(twice);
}

// Maps the knots affinely onto [0, 1]; false when they span no finite interval.
bool NormaliseKnots(GeNurbsDef& def) {
  if (def.knots.empty()) return false;
  const auto [low, high] = std::minmax_element(def.knots.begin(), def.knots.end());
  const double lower = *low, span = *high - *low;
  if (!std::isfinite(lower) || !std::isfinite(span) || !(span > 0.0)) return false;
  for (double& knot : def.knots) knot = (knot - lower) / span;
  return true;
}

}  // namespace

// A result that is not finite (a filed record the setters would refuse) is no area.
Acad::ErrorStatus AcDbArc::getArea(double& area) const {
  assertReadEnabled();
  double sweep = std::fmod(endAngle() - startAngle(), kGeTwoPi);
  if (sweep <= 0) sweep += kGeTwoPi;
  const double result = SegmentArea(radius(), radius(), sweep);
  if (!std::isfinite(result)) return Acad::eNotApplicable;
  area = result;
  return Acad::eOk;
}

// The segment of the ellipse's parameters the angles span (the parameter of centre + cos(t) major +
// sin(t) minor).
Acad::ErrorStatus AcDbEllipse::getArea(double& area) const {
  assertReadEnabled();
  double start = 0.0, sweep = 0.0;
  kvs::standin::host::EllipseParameters(startAngle(), endAngle(), radiusRatio(), start, sweep);
  const double result = SegmentArea(majorAxis().length(), minorAxis().length(), sweep);
  if (!std::isfinite(result)) return Acad::eNotApplicable;
  area = result;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSpline::getArea(double& area) const {
  assertReadEnabled();
  if (m_data.curve.controlPoints().empty() || !m_data.curve.isValid()) return Acad::eNotApplicable;
  AcGePlane plane;
  AcDb::Planarity planarity = AcDb::kNonPlanar;
  if (getPlane(plane, planarity) != Acad::eOk || planarity == AcDb::kNonPlanar) return Acad::eNotApplicable;
  if (planarity == AcDb::kLinear) {
    area = 0.0;
    return Acad::eOk;
  }
  GeNurbsDef full;
  if (kvs::standin::GeNurbsFullForm(m_data.curve.def(), full) != GeNurbsStatus::kOk) return Acad::eNotApplicable;
  // Knots moved to start at 0 and span 1: the area does not depend on the parametrisation, and the
  // difference steps of the integrand stay above the knots' resolution however large they are.
  if (!NormaliseKnots(full)) return Acad::eNotApplicable;
  AcGeVector3d xAxis, yAxis;
  kvs::standin::host::PlaneAxes(plane.normal(), xAxis, yAxis);
  AcGePoint3d start;
  if (!m_data.curve.startPoint(start)) return Acad::eNotApplicable;
  double twice = 0.0;
  if (!TwiceSignedArea(full, start, xAxis, yAxis, twice)) return Acad::eNotApplicable;
  area = std::fabs(twice) / 2.0;
  return Acad::eOk;
}
