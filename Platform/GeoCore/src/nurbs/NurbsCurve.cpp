// The NURBS operations that need the geometry library: split, join, closing, length, sampling, closest
// point and fitting. Every definition is taken in its full form as a non-periodic B-spline (a 2D curve
// lies in the plane z = 0), so one code path serves both dimensions; 2D fitting uses the library's 2D
// interpolation. The library reports bad input by exceptions: each entry point catches them all and
// answers a status.
#include <GeoCore/GeNurbs.h>

#include <Extrema_ExtPC.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformDeflection.hxx>
#include <Geom2dAPI_Interpolate.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_HArray1OfBoolean.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfVec.hxx>
#include <TColgp_Array1OfVec2d.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>

#include <algorithm>
#include <cmath>

namespace kvs::standin {

namespace {

// A split parameter must lie this far inside the interval.
constexpr double kIntervalTol = 1e-12;
// Relative accuracy of lengths.
constexpr double kLengthTol = 1e-12;
// At most this many sample points.
constexpr std::size_t kMaxSamples = 1000000;
// Fit points closer than this are one point.
constexpr double kFitPointTol = 1e-10;

// Runs an operation, turning every exception into kFailed.
template <class F>
GeNurbsStatus Guarded(F&& operation) {
  // An exception does not roll back what the operation has already written through the caller's
  // references, so assign outputs as late as possible, as GeNurbsSplit does after both Segment
  // calls.
  try {
    return operation();
  } catch (const Standard_Failure&) {
    // Standard_Failure is the base of the library's own exceptions; the catch-all below also
    // covers standard ones such as a failed allocation.
    return GeNurbsStatus::kFailed;
  } catch (...) {
    return GeNurbsStatus::kFailed;
  }
}

// With dim 2 only two doubles are read, so a packed 2D point array is never overrun at its last
// point.
gp_Pnt Point3(const double* xyz, int dim) { return gp_Pnt(xyz[0], xyz[1], dim == 3 ? xyz[2] : 0.0); }

// The library's curve of a full form; knots within the knot tolerance become one knot.
Handle(Geom_BSplineCurve) Build(const GeNurbsDef& full) {
  // The library's arrays run from 1, hence the i + 1 in each SetValue here.
  const int n = static_cast<int>(full.numPoints());
  TColgp_Array1OfPnt poles(1, n);
  for (int i = 0; i < n; ++i) poles.SetValue(i + 1, Point3(&full.points[static_cast<std::size_t>(i * full.dim)], full.dim));
  std::vector<double> distinct;
  std::vector<int> mults;
  for (double knot : full.knots) {
    // The library wants strictly increasing knots with multiplicities. A knot is compared with the
    // first of its run, not with its predecessor, so a chain of tiny steps cannot merge knots
    // further apart than knotTol. For example 0,0,0,0,1,1,1,1 becomes the knots {0, 1} with
    // multiplicities {4, 4}.
    if (!distinct.empty() && knot - distinct.back() <= full.knotTol)
      ++mults.back();
    else {
      distinct.push_back(knot);
      mults.push_back(1);
    }
  }
  const int count = static_cast<int>(distinct.size());
  TColStd_Array1OfReal knots(1, count);
  TColStd_Array1OfInteger multiplicities(1, count);
  for (int i = 0; i < count; ++i) {
    knots.SetValue(i + 1, distinct[static_cast<std::size_t>(i)]);
    multiplicities.SetValue(i + 1, mults[static_cast<std::size_t>(i)]);
  }
  // No weights means a polynomial curve, and Read answers empty weights for it again.
  if (full.weights.empty()) return new Geom_BSplineCurve(poles, knots, multiplicities, full.degree);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) weights.SetValue(i + 1, full.weights[static_cast<std::size_t>(i)]);
  // The two flags are periodic and the check for rationality. With the check off, equal weights
  // are not dropped and the curve stays rational.
  return new Geom_BSplineCurve(poles, weights, knots, multiplicities, full.degree, Standard_False, Standard_False);
}

// A library curve back as a full form of the given dimension.
GeNurbsDef Read(const Handle(Geom_BSplineCurve)& curve, int dim, double knotTol, bool periodic) {
  // The result is built from the flat knot sequence, where each knot is repeated by its
  // multiplicity: knots {0, 1} with multiplicities {4, 4} come back as 0,0,0,0,1,1,1,1. The
  // periodic argument is only recorded as a flag; it does not reshape the knots or points.
  GeNurbsDef def;
  def.dim = dim;
  def.degree = curve->Degree();
  def.periodic = periodic;
  def.knotTol = knotTol;
  const TColStd_Array1OfReal& knots = curve->KnotSequence();
  for (int i = knots.Lower(); i <= knots.Upper(); ++i) def.knots.push_back(knots.Value(i));
  for (int i = 1; i <= curve->NbPoles(); ++i) {
    const gp_Pnt p = curve->Pole(i);
    def.points.push_back(p.X());
    def.points.push_back(p.Y());
    // In 2D the z is dropped, which loses nothing because Point3 put it at 0.
    if (dim == 3) def.points.push_back(p.Z());
    if (curve->IsRational()) def.weights.push_back(curve->Weight(i));
  }
  return def;
}

// The counterpart of Read for the 2D interpolation in GeNurbsFit. It leaves the periodic flag at
// its default, as that interpolation is requested non-periodic.
GeNurbsDef Read2d(const Handle(Geom2d_BSplineCurve)& curve, double knotTol) {
  GeNurbsDef def;
  def.dim = 2;
  def.degree = curve->Degree();
  def.knotTol = knotTol;
  const TColStd_Array1OfReal& knots = curve->KnotSequence();
  for (int i = knots.Lower(); i <= knots.Upper(); ++i) def.knots.push_back(knots.Value(i));
  for (int i = 1; i <= curve->NbPoles(); ++i) {
    def.points.push_back(curve->Pole(i).X());
    def.points.push_back(curve->Pole(i).Y());
    if (curve->IsRational()) def.weights.push_back(curve->Weight(i));
  }
  return def;
}

// Only def.dim coordinates are read, so callers may pass a double[3] whose third entry was never
// set for a 2D curve.
double Distance(const GeNurbsDef& def, const double* a, const double* b) {
  double sum = 0.0;
  for (int k = 0; k < def.dim; ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(sum);
}

// The diagonal of the control points' box.
double Extent(const GeNurbsDef& def) {
  double sum = 0.0;
  for (int k = 0; k < def.dim; ++k) {
    double low = HUGE_VAL, high = -HUGE_VAL;
    // Starts at coordinate k and steps by dim, so each pass sees one axis of the packed points.
    // Ranges of 3 and 4 on two axes give an extent of 5.
    for (std::size_t i = static_cast<std::size_t>(k); i < def.points.size(); i += static_cast<std::size_t>(def.dim)) {
      low = std::min(low, def.points[i]);
      high = std::max(high, def.points[i]);
    }
    sum += (high - low) * (high - low);
  }
  return std::sqrt(sum);
}

// Accepts parameters up to kIntervalTol outside the interval, so callers must still clamp before
// handing them to the library.
bool Inside(double param, double lower, double upper) {
  return std::isfinite(param) && param >= lower - kIntervalTol && param <= upper + kIntervalTol;
}

// True when the first degree + 1 knots agree with the first knot, and the last degree + 1 with the
// last, within knotTol. The curve then starts and ends at its end control points, which
// GeNurbsMakeClosed relies on.
bool IsClamped(const GeNurbsDef& full) {
  const std::size_t p = static_cast<std::size_t>(full.degree);
  const std::size_t last = full.knots.size() - 1;
  for (std::size_t i = 1; i <= p; ++i)
    if (full.knots[i] - full.knots[0] > full.knotTol || full.knots[last] - full.knots[last - i] > full.knotTol)
      return false;
  return true;
}

}  // namespace

GeNurbsStatus GeNurbsSplit(const GeNurbsDef& def, double param, GeNurbsDef& first, GeNurbsDef& second) {
  return Guarded([&] {
    GeNurbsDef full;
    if (GeNurbsStatus status = GeNurbsFullForm(def, full); status != GeNurbsStatus::kOk) return status;
    // The curve's domain runs from knots[degree] to knots[numPoints], which also holds for
    // unclamped knots. A cubic with 4 points and knots 0,0,0,0,1,1,1,1 has knots[3] = 0 and
    // knots[4] = 1.
    const double lower = full.knots[static_cast<std::size_t>(full.degree)];
    const double upper = full.knots[full.numPoints()];
    // Strictly inside is required, since a split at an end would leave an empty piece: on [0, 1] a
    // parameter of 1e-13 is refused.
    if (!std::isfinite(param) || !(param - lower > kIntervalTol) || !(upper - param > kIntervalTol))
      return GeNurbsStatus::kBadArgument;
    const Handle(Geom_BSplineCurve) curve = Build(full);
    // Segment trims a curve in place, so each half needs its own copy. The pieces keep the
    // original parameters: splitting [0, 1] at 0.25 gives [0, 0.25] and [0.25, 1].
    Handle(Geom_BSplineCurve) head = Handle(Geom_BSplineCurve)::DownCast(curve->Copy());
    Handle(Geom_BSplineCurve) tail = Handle(Geom_BSplineCurve)::DownCast(curve->Copy());
    head->Segment(lower, param, kIntervalTol);
    tail->Segment(param, upper, kIntervalTol);
    first = Read(head, def.dim, def.knotTol, false);
    second = Read(tail, def.dim, def.knotTol, false);
    return GeNurbsStatus::kOk;
  });
}

GeNurbsStatus GeNurbsJoin(const GeNurbsDef& first, const GeNurbsDef& second, double tol, GeNurbsDef& out) {
  return Guarded([&] {
    GeNurbsDef a;
    GeNurbsDef b;
    if (GeNurbsStatus status = GeNurbsFullForm(first, a); status != GeNurbsStatus::kOk) return status;
    if (GeNurbsStatus status = GeNurbsFullForm(second, b); status != GeNurbsStatus::kOk) return status;
    if (a.dim != b.dim || !std::isfinite(tol) || tol < 0.0) return GeNurbsStatus::kBadArgument;
    double end[3];
    double start[3];
    // The ends are evaluated at the domain limits, not taken from the control points, because an
    // unclamped curve does not reach its end control points.
    GeNurbsEvaluate(a, a.knots[a.numPoints()], end);
    GeNurbsEvaluate(b, b.knots[static_cast<std::size_t>(b.degree)], start);
    // Only the end of first against the start of second is tested; curves that would meet after
    // reversing one of them are answered with kNotApplicable.
    if (Distance(a, end, start) > tol) return GeNurbsStatus::kNotApplicable;
    GeomConvert_CompCurveToBSplineCurve joiner(Build(a));
    // A tol of 0 is allowed, so the library gets at least 1e-12. The last argument asks for b to
    // go after a when it would fit at both ends, as with two halves of a closed curve. Parameters
    // of second are not preserved in out, since its knots have to follow those of first.
    if (!joiner.Add(Build(b), std::max(tol, 1e-12), Standard_True)) return GeNurbsStatus::kFailed;
    // The stricter of the two knot tolerances is kept, so knots that either curve held apart are
    // not merged later.
    out = Read(joiner.BSplineCurve(), a.dim, std::min(a.knotTol, b.knotTol), false);
    return GeNurbsStatus::kOk;
  });
}

GeNurbsStatus GeNurbsMakeClosed(GeNurbsDef& def, double tol) {
  return Guarded([&] {
    GeNurbsDef full;
    if (GeNurbsStatus status = GeNurbsFullForm(def, full); status != GeNurbsStatus::kOk) return status;
    if (!std::isfinite(tol) || tol < 0.0) return GeNurbsStatus::kBadArgument;
    // A periodic curve is closed by definition and stays untouched, but only after its definition
    // and tol have been checked.
    if (def.periodic) return GeNurbsStatus::kOk;
    const std::size_t p = static_cast<std::size_t>(full.degree);
    double start[3];
    double end[3];
    GeNurbsEvaluate(full, full.knots[p], start);
    GeNurbsEvaluate(full, full.knots[full.numPoints()], end);
    // A gap within tol counts as closed; def keeps its own form and is not replaced by the full
    // form.
    if (Distance(full, start, end) <= tol) return GeNurbsStatus::kOk;
    // The knot edit below assumes that the last degree + 1 knots coincide. Cutting the curve to
    // its own domain gives it such end knots without changing its shape.
    if (!IsClamped(full)) {
      const Handle(Geom_BSplineCurve) curve = Build(full);
      curve->Segment(full.knots[p], full.knots[full.numPoints()], kIntervalTol);
      full = Read(curve, def.dim, def.knotTol, false);
    }
    const std::size_t n = full.numPoints();
    const double first = full.knots.front();
    const double last = full.knots.back();
    // The closing piece gets the average span length, counting n - p spans as if every interior
    // knot were simple.
    double span = (last - first) / static_cast<double>(n - p);
    if (!(span > 0.0)) span = 1.0;
    // Keeps the first n + 1 knots, moves the remaining p up by span and adds one more, so the end
    // is clamped at last + span. For a cubic with 4 points and knots 0,0,0,0,1,1,1,1, span is 1
    // and the result is 0,0,0,0,1,2,2,2,2: nine knots, as five points of degree 3 need. The old
    // end knot loses multiplicity, so for a degree above 1 the curve need no longer pass through
    // its old end point.
    std::vector<double> knots(full.knots.begin(), full.knots.begin() + static_cast<std::ptrdiff_t>(n + 1));
    for (std::size_t i = n + 1; i < full.knots.size(); ++i) knots.push_back(full.knots[i] + span);
    knots.push_back(last + span);
    full.knots = std::move(knots);
    full.points.insert(full.points.end(), full.points.begin(), full.points.begin() + full.dim);
    // Weights, when present, must stay one per control point.
    if (!full.weights.empty()) full.weights.push_back(full.weights.front());
    def = std::move(full);
    return GeNurbsStatus::kOk;
  });
}

GeNurbsStatus GeNurbsLength(const GeNurbsDef& def, double from, double to, double& length) {
  return Guarded([&] {
    GeNurbsDef full;
    if (GeNurbsStatus status = GeNurbsFullForm(def, full); status != GeNurbsStatus::kOk) return status;
    const double lower = full.knots[static_cast<std::size_t>(full.degree)];
    const double upper = full.knots[full.numPoints()];
    if (!Inside(from, lower, upper) || !Inside(to, lower, upper)) return GeNurbsStatus::kBadArgument;
    // The limits may come in either order and the length is never negative: from 1 to 0.25 is
    // measured over [0.25, 1]. Clamping removes the small overshoot that Inside lets through.
    const double a = std::clamp(std::min(from, to), lower, upper);
    const double b = std::clamp(std::max(from, to), lower, upper);
    // An empty interval is answered directly, without building the library curve.
    if (a == b) {
      length = 0.0;
      return GeNurbsStatus::kOk;
    }
    const GeomAdaptor_Curve adaptor(Build(full));
    length = GCPnts_AbscissaPoint::Length(adaptor, a, b, kLengthTol);
    // length has already been written here, so callers must look at the status before using it.
    return std::isfinite(length) ? GeNurbsStatus::kOk : GeNurbsStatus::kFailed;
  });
}

GeNurbsStatus GeNurbsSample(const GeNurbsDef& def, double from, double to, double deviation,
                            std::vector<double>& params, std::vector<double>& points) {
  return Guarded([&] {
    GeNurbsDef full;
    if (GeNurbsStatus status = GeNurbsFullForm(def, full); status != GeNurbsStatus::kOk) return status;
    const double lower = full.knots[static_cast<std::size_t>(full.degree)];
    const double upper = full.knots[full.numPoints()];
    // The smallest deviation is relative to the curve's size, which keeps the subdivision from
    // chasing rounding noise: an extent of 1000 allows no less than 1e-6.
    if (!std::isfinite(deviation) || !(deviation > 0.0) || deviation < 1e-9 * Extent(full))
      return GeNurbsStatus::kBadArgument;
    // Unlike GeNurbsLength, the limits must be in increasing order and differ.
    if (!Inside(from, lower, upper) || !Inside(to, lower, upper) || !(from < to)) return GeNurbsStatus::kBadArgument;
    const GeomAdaptor_Curve adaptor(Build(full));
    const GCPnts_UniformDeflection sampler(adaptor, deviation, std::max(from, lower), std::min(to, upper));
    if (!sampler.IsDone() || sampler.NbPoints() < 2) return GeNurbsStatus::kFailed;
    // The library's deflection is an estimate: chords whose middle parameter lies further than the
    // deviation from them are halved until none does.
    std::vector<double> done;
    // A stack of parameters still to be reached, filled from last to first so that back() is the
    // nearest one ahead. done holds the accepted parameters in increasing order, and its back() is
    // the start of the chord under test.
    std::vector<double> pending;
    for (int i = sampler.NbPoints(); i >= 1; --i) pending.push_back(sampler.Parameter(i));
    done.push_back(pending.back());
    pending.pop_back();
    while (!pending.empty()) {
      // Counts accepted and waiting parameters together, so a runaway subdivision ends in kFailed
      // before it uses up memory.
      if (done.size() + pending.size() > kMaxSamples) return GeNurbsStatus::kFailed;
      const double a = done.back();
      const double b = pending.back();
      const gp_Pnt pa = adaptor.Value(a);
      const gp_Pnt pb = adaptor.Value(b);
      const gp_Pnt pm = adaptor.Value((a + b) / 2);
      const gp_Vec chord(pa, pb);
      const gp_Vec toMiddle(pa, pm);
      const double chordLength = chord.Magnitude();
      // Distance of the middle point from the chord's line: cross product over chord length. For a
      // chord from (0,0) to (4,0) and a middle at (2,1) it is 4 / 4 = 1. When both ends coincide,
      // as over a full loop, there is no line and the distance to the common point is used.
      const double off = chordLength > 0.0 ? toMiddle.Crossed(chord).Magnitude() / chordLength : toMiddle.Magnitude();
      // The width test ends the halving at a spot that never gets flat enough, where the loop
      // would otherwise go on until kMaxSamples. The middle goes on top of b, so the next round
      // tests the first half from the same a.
      if (off > deviation && b - a > kIntervalTol) {
        pending.push_back((a + b) / 2);
        continue;
      }
      done.push_back(b);
      pending.pop_back();
    }
    // The outputs are replaced only now, so the failure returns above leave the caller's vectors
    // as they were.
    params = std::move(done);
    points.clear();
    for (double t : params) {
      const gp_Pnt p = adaptor.Value(t);
      points.push_back(p.X());
      points.push_back(p.Y());
      if (def.dim == 3) points.push_back(p.Z());
    }
    return GeNurbsStatus::kOk;
  });
}

// param and closest are updated during the search while point is still being read, so closest must
// not be the same array as point. It needs room for def.dim doubles.
GeNurbsStatus GeNurbsClosestPoint(const GeNurbsDef& def, const double* point, double& param, double* closest) {
  return Guarded([&] {
    GeNurbsDef full;
    if (GeNurbsStatus status = GeNurbsFullForm(def, full); status != GeNurbsStatus::kOk) return status;
    for (int k = 0; k < def.dim; ++k)
      if (!std::isfinite(point[k])) return GeNurbsStatus::kBadArgument;
    const double lower = full.knots[static_cast<std::size_t>(full.degree)];
    const double upper = full.knots[full.numPoints()];
    const gp_Pnt target = Point3(point, def.dim);
    // The ends are candidates too: the nearest point may be an end where no extremum lies.
    std::vector<double> candidates{lower, upper};
    const GeomAdaptor_Curve adaptor(Build(full));
    const Extrema_ExtPC extrema(target, adaptor, lower, upper);
    // If the search for extrema does not finish, the two ends remain as candidates and the answer
    // is the nearer of them.
    if (extrema.IsDone())
      for (int i = 1; i <= extrema.NbExt(); ++i) candidates.push_back(extrema.Point(i).Parameter());
    double best = HUGE_VAL;
    for (double t : candidates) {
      double p[3] = {0, 0, 0};
      // Candidates are evaluated by GeNurbsEvaluate, not by the library, so closest is exactly
      // what evaluating the full form at param gives.
      GeNurbsEvaluate(full, t, p);
      const double d = Distance(full, p, point);
      // Strictly less keeps the earlier candidate on a tie: on a closed curve whose nearest point
      // is the seam, the lower end wins.
      if (d < best) {
        best = d;
        param = t;
        std::copy(p, p + def.dim, closest);
      }
    }
    return GeNurbsStatus::kOk;
  });
}

GeNurbsStatus GeNurbsFit(const GeNurbsFitDef& fit, GeNurbsDef& out) {
  return Guarded([&] {
    if (fit.degree < 1 || fit.degree > kGeNurbsMaxDegree) return GeNurbsStatus::kBadDegree;
    if (fit.dim != 2 && fit.dim != 3) return GeNurbsStatus::kBadArgument;
    const std::size_t dim = static_cast<std::size_t>(fit.dim);
    const std::size_t m = fit.points.size() / dim;
    if (fit.points.size() % dim != 0 || m < 2) return GeNurbsStatus::kBadControlPoints;
    std::vector<double> chord{0.0};
    for (std::size_t i = 0; i < fit.points.size(); ++i)
      if (!std::isfinite(fit.points[i])) return GeNurbsStatus::kBadControlPoints;
    // Accumulates chord lengths and refuses neighbours that coincide: (0,0), (3,4), (3,6) give 0,
    // 5, 7. Only consecutive points are compared, so the first and last may be equal. The sums
    // serve as knots for degree 1; the library works out its own parameters otherwise.
    for (std::size_t i = 1; i < m; ++i) {
      double sum = 0.0;
      for (std::size_t k = 0; k < dim; ++k) sum += std::pow(fit.points[i * dim + k] - fit.points[(i - 1) * dim + k], 2);
      if (!(std::sqrt(sum) > kFitPointTol)) return GeNurbsStatus::kBadControlPoints;
      chord.push_back(chord.back() + std::sqrt(sum));
    }
    // The tangents must be finite even when tangentsExist is false.
    for (int k = 0; k < fit.dim; ++k)
      if (!std::isfinite(fit.startTangent[k]) || !std::isfinite(fit.endTangent[k])) return GeNurbsStatus::kBadArgument;

    GeNurbsDef def;
    def.dim = fit.dim;
    if (fit.degree == 1) {
      // The polyline through the points, one span per chord.
      def.degree = 1;
      def.points = fit.points;
      // The chord values with both ends doubled: chords 0, 5, 7 give the knots 0,0,5,7,7, the five
      // that three points of degree 1 need.
      def.knots.push_back(0.0);
      def.knots.insert(def.knots.end(), chord.begin(), chord.end());
      def.knots.push_back(chord.back());
      out = std::move(def);
      return GeNurbsStatus::kOk;
    }
    // Tangents are taken in direction only, as unit vectors: with chord-length parameters the curve's
    // speed is about 1 everywhere, so a unit end derivative bends it least.
    double start[3] = {0, 0, 0};
    double end[3] = {0, 0, 0};
    // Answers false for a vector with no usable length, and that end is then treated as free
    // instead of failing the fit.
    auto unit = [&](const double* v, double* out) {
      const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + (fit.dim == 3 ? v[2] * v[2] : 0.0));
      if (!(length > 0.0) || !std::isfinite(length)) return false;
      for (int k = 0; k < fit.dim; ++k) out[k] = v[k] / length;
      return true;
    };
    const bool startFree = !fit.tangentsExist || !unit(fit.startTangent, start);
    const bool endFree = !fit.tangentsExist || !unit(fit.endTangent, end);
    const int count = static_cast<int>(m);
    // Only the first and last flags can become true; inner points are never given a tangent.
    Handle(TColStd_HArray1OfBoolean) flags = new TColStd_HArray1OfBoolean(1, count, Standard_False);
    flags->SetValue(1, !startFree);
    flags->SetValue(count, !endFree);
    if (fit.dim == 2) {
      Handle(TColgp_HArray1OfPnt2d) points = new TColgp_HArray1OfPnt2d(1, count);
      for (int i = 0; i < count; ++i) points->SetValue(i + 1, gp_Pnt2d(fit.points[2 * i], fit.points[2 * i + 1]));
      Geom2dAPI_Interpolate interpolate(points, Standard_False, kFitPointTol);
      if (!startFree || !endFree) {
        TColgp_Array1OfVec2d tangents(1, count);
        // The zero vectors are placeholders: the library reads a tangent only where its flag is
        // set, so a free end may keep its zero as well.
        for (int i = 1; i <= count; ++i) tangents.SetValue(i, gp_Vec2d(0, 0));
        tangents.SetValue(1, gp_Vec2d(start[0], start[1]));
        tangents.SetValue(count, gp_Vec2d(end[0], end[1]));
        // The last argument turns off the library's scaling of tangents, so the unit vectors are
        // used as they are.
        interpolate.Load(tangents, flags, Standard_False);
      }
      interpolate.Perform();
      if (!interpolate.IsDone()) return GeNurbsStatus::kFailed;
      Handle(Geom2d_BSplineCurve) curve = interpolate.Curve();
      // The requested degree is only a lower bound: raising the degree keeps the shape, whereas
      // lowering it generally would not, so a curve that comes back with a higher degree keeps it.
      if (curve->Degree() < fit.degree) curve->IncreaseDegree(fit.degree);
      out = Read2d(curve, kGePlatformKnotTolerance);
      return GeNurbsStatus::kOk;
    }
    // The same steps as the 2D branch with the 3D types; a change to the tangent or degree
    // handling has to be made in both.
    Handle(TColgp_HArray1OfPnt) points = new TColgp_HArray1OfPnt(1, count);
    for (int i = 0; i < count; ++i) points->SetValue(i + 1, Point3(&fit.points[3 * static_cast<std::size_t>(i)], 3));
    GeomAPI_Interpolate interpolate(points, Standard_False, kFitPointTol);
    if (!startFree || !endFree) {
      TColgp_Array1OfVec tangents(1, count);
      for (int i = 1; i <= count; ++i) tangents.SetValue(i, gp_Vec(0, 0, 0));
      tangents.SetValue(1, gp_Vec(start[0], start[1], start[2]));
      tangents.SetValue(count, gp_Vec(end[0], end[1], end[2]));
      interpolate.Load(tangents, flags, Standard_False);
    }
    interpolate.Perform();
    if (!interpolate.IsDone()) return GeNurbsStatus::kFailed;
    Handle(Geom_BSplineCurve) curve = interpolate.Curve();
    if (curve->Degree() < fit.degree) curve->IncreaseDegree(fit.degree);
    out = Read(curve, 3, kGePlatformKnotTolerance, false);
    return GeNurbsStatus::kOk;
  });
}

}  // namespace kvs::standin
