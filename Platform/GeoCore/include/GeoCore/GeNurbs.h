// NURBS curves as flat data (2 or 3 coordinates per point) and the operations on them that both name
// families share: the definition check, the knot forms, evaluation, interval, split, join, closing,
// length, sampling, closest point and fitting. GeoCore/GeNurbCurve.h gives them typed points.
//
// Knot forms. With n control points and degree p a definition holds one of:
// - the full form: n + p + 1 knots, clamped or not; the curve runs over [knot(p), knot(n)].
// - the periodic form ("not clamped", periodic flag set): n + 1 knots t0..tn, one period T = tn - t0.
//   The full knot vector repeats them shifted by whole periods (t(i + n) = t(i) + T), the control points
//   repeat every n (control point i's basis function starts at t(i)); the curve runs over [t0, tn] and
//   closes smoothly there.
// - the open form ("not clamped", periodic flag clear): n knots t0..t(n-1), the first n of the full
//   vector; the other p + 1 continue its last span (t(n-1) - t(n-2)) uniformly. The curve runs over
//   [t(p), t(n)] of that full vector and need not pass through its end control points.
// A split or join answers the clamped full form of the same curve.
//
// Knot tolerances: knots closer than the knot tolerance are one knot (one knot of higher multiplicity).
// The platform's is 1e-9 (kGePlatformKnotTolerance). The host's global knot tolerance, the default of its
// knot vectors, is 1e-9 too (kGeHostKnotTolerance).
//
// Every operation answers a status; no exception of the geometry library underneath leaves GeoCore.
#pragma once

#include <GeoCore/GeTol.h>

#include <cstddef>
#include <vector>

namespace kvs::standin {

inline constexpr double kGePlatformKnotTolerance = 1e-9;
inline constexpr double kGeHostKnotTolerance = 1e-9;
// The highest degree a definition may have.
inline constexpr int kGeNurbsMaxDegree = 25;

enum class GeNurbsStatus : int {
  kOk = 0,
  kBadDegree,         // degree outside 1..25
  kBadControlPoints,  // fewer than degree + 1 control (or 2 fit) points, or a coordinate not finite
  kBadKnots,          // a count that fits no knot form, knots out of order, not finite, an empty interval,
                      // or a knot repeated more often than the curve allows
  kBadWeights,        // a weight count other than the control points', or a weight not finite and above 0
  kBadArgument,       // a parameter outside the interval, a deviation or tolerance out of range
  kNotApplicable,     // nothing to do it with: no fit data, curves whose ends do not meet
  kFailed,            // the computation found no answer for valid input
};

// The status's name, for messages ("ok", "bad knots", ...).
GEOCORE_API const char* GeNurbsStatusText(GeNurbsStatus status);

// One definition: dim coordinates per control point, weights empty or one per control point.
struct GeNurbsDef {
  int dim = 3;
  int degree = 0;
  bool periodic = false;
  double knotTol = kGePlatformKnotTolerance;
  std::vector<double> knots;
  std::vector<double> points;
  std::vector<double> weights;

  std::size_t numPoints() const { return dim > 0 ? points.size() / static_cast<std::size_t>(dim) : 0; }
};

// Fit data: points to pass through (dim coordinates each), the degree asked for and, when tangentsExist,
// end tangents (dim coordinates each; a zero tangent leaves that end free).
struct GeNurbsFitDef {
  int dim = 3;
  int degree = 3;
  std::vector<double> points;
  bool tangentsExist = false;
  double startTangent[3] = {0, 0, 0};
  double endTangent[3] = {0, 0, 0};
};

// The definition's check: kOk when it is a curve in one of the knot forms.
GEOCORE_API GeNurbsStatus GeNurbsCheck(const GeNurbsDef& def);
// The same curve in the full form (the periodic and open forms expanded; a full form copied as it is).
GEOCORE_API GeNurbsStatus GeNurbsFullForm(const GeNurbsDef& def, GeNurbsDef& full);
// The parameter interval.
GEOCORE_API GeNurbsStatus GeNurbsInterval(const GeNurbsDef& def, double& lower, double& upper);
// The point at a parameter (clamped to the interval); point holds dim coordinates.
GEOCORE_API GeNurbsStatus GeNurbsEvaluate(const GeNurbsDef& def, double param, double* point);

// The two pieces either side of a parameter strictly inside the interval (by more than 1e-12), each
// in the clamped full form over its own part of the interval.
GEOCORE_API GeNurbsStatus GeNurbsSplit(const GeNurbsDef& def, double param, GeNurbsDef& first, GeNurbsDef& second);
// The curve that runs along first, then along second, whose start must lie within tol of first's end:
// clamped full form, degree the higher of the two, second's parameters following first's.
GEOCORE_API GeNurbsStatus GeNurbsJoin(const GeNurbsDef& first, const GeNurbsDef& second, double tol, GeNurbsDef& out);
// Closes a curve whose ends lie further apart than tol: its clamped form gets its first control point
// (and weight) once more at its end, and its end knots move on by one average span, so the curve ends
// where it starts. A periodic or closed curve is left as it is.
GEOCORE_API GeNurbsStatus GeNurbsMakeClosed(GeNurbsDef& def, double tol);

// Arc length between two parameters of the interval (from may exceed to; the length is then the same).
GEOCORE_API GeNurbsStatus GeNurbsLength(const GeNurbsDef& def, double from, double to, double& length);
// Points from `from` to `to` (from below to) no further than deviation from the curve between them,
// with their parameters. Refused: a deviation not above 0 or below 1e-9 of the control points' extent
// (it would take unbounded points), an empty or outside range.
GEOCORE_API GeNurbsStatus GeNurbsSample(const GeNurbsDef& def, double from, double to, double deviation,
                                        std::vector<double>& params, std::vector<double>& points);
// The parameter and point of the curve nearest to a point (dim coordinates), ends included.
GEOCORE_API GeNurbsStatus GeNurbsClosestPoint(const GeNurbsDef& def, const double* point, double& param,
                                              double* closest);

// The curve through the fit points, in order, parameters by chord length. Degree 1 gives the polyline.
// Otherwise the interpolating spline (cubic, or lower for fewer points), raised to the degree asked
// for when that is higher. End tangents are matched in direction, as unit derivatives (the speed of
// chord-length parameters); a zero one leaves its end free. Refused: fewer than 2 points, coincident
// neighbours, a degree outside 1..25, values that are not finite.
GEOCORE_API GeNurbsStatus GeNurbsFit(const GeNurbsFitDef& fit, GeNurbsDef& out);

}  // namespace kvs::standin
