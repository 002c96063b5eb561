// The nearest point of ellipses and splines, both through GeoCore's NURBS curves: a spline is one, an
// elliptical arc becomes its exact rational quadratic form (pieces of at most a quarter turn).
#include <Host/AcDbCurves.h>
#include <GeoCore/GeCurveMath.h>
#include <GeoCore/GeNurbs.h>

#include <cmath>

#include "entities/EntitySupport.h"

using kvs::standin::GeNurbsDef;
using kvs::standin::GeNurbsStatus;

namespace {

// Finds the nearest point on an ellipse or a spline by handing a NURBS definition to one shared
// solver call. The ellipse builds its definition afresh on each call from its centre, axes and
// parameter range, while the spline passes on the one its curve gives. Both end in Closest, which
// screens the given point and turns the solver's status into an Acad one.
void Append(std::vector<double>& flat, const AcGePoint3d& p) {
  flat.insert(flat.end(), {p.x, p.y, p.z});
}

// The arc centre + cos(t)·major + sin(t)·minor for t from start to start + sweep.
GeNurbsDef EllipseNurbs(const AcGePoint3d& center, const AcGeVector3d& major, const AcGeVector3d& minor,
                        double start, double sweep) {
  // The 1e-9 keeps rounding from adding a piece: a half turn gives 2, a whole turn 4. With at most
  // a quarter turn each, the middle weight stays at about 0.707 or more, so dividing by it is
  // sound.
  const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (kvs::standin::kGeTwoPi / 4) - 1e-9)));
  const double step = sweep / pieces;
  const double middleWeight = std::cos(step / 2);
  auto at = [&](double t, double scale) {
    return center + (major * std::cos(t) + minor * std::sin(t)) * scale;
  };
  GeNurbsDef def;
  def.dim = 3;
  def.degree = 2;
  def.knots = {0.0, 0.0, 0.0};
  Append(def.points, at(start, 1.0));
  def.weights.push_back(1.0);
  for (int i = 0; i < pieces; ++i) {
    const double from = start + step * i;
    // The end tangents of a piece meet here, outside the arc: for a quarter turn the scale is
    // about 1.414.
    Append(def.points, at(from + step / 2, 1.0 / middleWeight));
    def.weights.push_back(middleWeight);
    Append(def.points, at(from + step, 1.0));
    def.weights.push_back(1.0);
    const double knot = i + 1.0;
    // Inner knots come twice and the last three times: 4 pieces give 9 points and 12 knots, which
    // is points + degree + 1.
    def.knots.insert(def.knots.end(), i + 1 < pieces ? 2 : 3, knot);
  }
  return def;
}

Acad::ErrorStatus Closest(const GeNurbsDef& def, const AcGePoint3d& given, AcGePoint3d& closest) {
  if (!kvs::standin::host::Finite(given)) return Acad::eInvalidInput;
  const double in[3] = {given.x, given.y, given.z};
  double out[3] = {0, 0, 0};
  double param = 0.0;
  // The output point is left untouched unless the solver succeeds.
  if (kvs::standin::GeNurbsClosestPoint(def, in, param, out) != GeNurbsStatus::kOk) return Acad::eNotApplicable;
  closest.set(out[0], out[1], out[2]);
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcDbEllipse::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                                 Adesk::Boolean extend) const {
  assertReadEnabled();
  double start = 0.0, sweep = kvs::standin::kGeTwoPi;
  if (!extend) kvs::standin::host::EllipseParameters(m_data.startAngle, m_data.endAngle, m_data.radiusRatio, start, sweep);
  return Closest(EllipseNurbs(m_data.center, m_data.majorAxis, minorAxis(), start, sweep), givenPoint, pointOnCurve);
}

Acad::ErrorStatus AcDbSpline::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                                Adesk::Boolean) const {
  assertReadEnabled();
  if (m_data.curve.controlPoints().empty() || !m_data.curve.isValid()) return Acad::eNotApplicable;
  return Closest(m_data.curve.def(), givenPoint, pointOnCurve);
}
