// The NURBS definition check, the expansion of the knot forms into the full form, the interval and
// evaluation by de Boor's algorithm: what needs no geometry library.
#include <GeoCore/GeNurbs.h>

#include <algorithm>
#include <cmath>

namespace kvs::standin {

namespace {

// An empty vector counts as finite, so missing values have to be caught by the count checks, not
// here.
bool AllFinite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Runs of equal knots (within the tolerance): the first and last at most p + 1 long, the others at most p.
bool MultiplicitiesFit(const std::vector<double>& knots, int degree, double tol) {
  // Each knot is compared with its neighbour, not with the start of its run, so a chain of small
  // steps merges into one run. For {0, 0, 1, 1, 1, 2, 2} the runs are 2, 3, 2, and degree 1 allows
  // 2, 1, 2, so the inner 3 is refused.
  std::vector<int> runs;
  for (std::size_t i = 0; i < knots.size(); ++i) {
    if (i > 0 && knots[i] - knots[i - 1] <= tol)
      ++runs.back();
    else
      runs.push_back(1);
  }
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const int allowed = (r == 0 || r + 1 == runs.size()) ? degree + 1 : degree;
    if (runs[r] > allowed) return false;
  }
  return true;
}

// The full form of a definition whose counts and values have been checked.
GeNurbsDef Expand(const GeNurbsDef& def) {
  // The knot count alone picks the form: n + p + 1 is full already and returned as it is, n + 1 is
  // periodic, anything left is taken as the open form with n knots. GeNurbsCheck must have
  // accepted the counts first, because the indexing below relies on n >= p + 1.
  const std::size_t n = def.numPoints();
  const std::size_t p = static_cast<std::size_t>(def.degree);
  const std::size_t dim = static_cast<std::size_t>(def.dim);
  if (def.knots.size() == n + p + 1) return def;
  GeNurbsDef full;
  full.dim = def.dim;
  full.degree = def.degree;
  full.periodic = def.periodic;
  full.knotTol = def.knotTol;
  if (def.knots.size() == n + 1) {
    // Periodic: knots u(-p)..u(n+p) with u(i ± n) = u(i) ± T; control points P((j - p) mod n).
    const double period = def.knots[n] - def.knots[0];
    // For p = 3 and knots 0 to 6 the period is 6: this puts -3, -2, -1 in front and the loop after
    // the insert adds 7, 8, 9. That makes 13 knots for the 9 wrapped control points, which is n +
    // p + 1 again.
    for (std::size_t k = p; k >= 1; --k) full.knots.push_back(def.knots[n - k] - period);
    full.knots.insert(full.knots.end(), def.knots.begin(), def.knots.end());
    for (std::size_t k = 1; k <= p; ++k) full.knots.push_back(def.knots[k] + period);
    for (std::size_t j = 0; j < n + p; ++j) {
      // Adding n before subtracting p keeps the unsigned index from wrapping below zero. With n =
      // 6 and p = 3 the order is 3, 4, 5, 0, 1, 2, 3, 4, 5.
      const std::size_t i = (j + n - p) % n;
      full.points.insert(full.points.end(), def.points.begin() + i * dim, def.points.begin() + (i + 1) * dim);
      if (!def.weights.empty()) full.weights.push_back(def.weights[i]);
    }
    return full;
  }
  // Open: the last span continued for the p + 1 missing knots.
  full.knots = def.knots;
  full.points = def.points;
  full.weights = def.weights;
  // Knots {0, 1, 2, 3} with p = 2 have a last span of 1 and become {0, 1, 2, 3, 4, 5, 6}.
  const double span = def.knots[n - 1] - def.knots[n - 2];
  for (std::size_t k = 1; k <= p + 1; ++k) full.knots.push_back(def.knots[n - 1] + span * static_cast<double>(k));
  return full;
}

}  // namespace

const char* GeNurbsStatusText(GeNurbsStatus status) {
  // Without a default label the compiler can warn about an enumerator that has no text; a value
  // outside the enumeration falls through to "unknown".
  switch (status) {
    case GeNurbsStatus::kOk: return "ok";
    case GeNurbsStatus::kBadDegree: return "bad degree";
    case GeNurbsStatus::kBadControlPoints: return "bad control points";
    case GeNurbsStatus::kBadKnots: return "bad knots";
    case GeNurbsStatus::kBadWeights: return "bad weights";
    case GeNurbsStatus::kBadArgument: return "bad argument";
    case GeNurbsStatus::kNotApplicable: return "not applicable";
    case GeNurbsStatus::kFailed: return "failed";
  }
  return "unknown";
}

GeNurbsStatus GeNurbsCheck(const GeNurbsDef& def) {
  if (def.degree < 1 || def.degree > kGeNurbsMaxDegree) return GeNurbsStatus::kBadDegree;
  // The dimension is tested before the modulo, so a dim of 0 is refused instead of dividing by
  // zero.
  if ((def.dim != 2 && def.dim != 3) || def.points.size() % static_cast<std::size_t>(def.dim) != 0 ||
      !AllFinite(def.points))
    return GeNurbsStatus::kBadControlPoints;
  const std::size_t n = def.numPoints();
  const std::size_t p = static_cast<std::size_t>(def.degree);
  if (n < p + 1) return GeNurbsStatus::kBadControlPoints;
  const std::size_t count = def.knots.size();
  // The short forms depend on the flag: n + 1 knots pass only when periodic, n knots only when
  // not.
  const bool fits = count == n + p + 1 || (def.periodic && count == n + 1) || (!def.periodic && count == n);
  if (!fits || !AllFinite(def.knots) || !std::isfinite(def.knotTol) || def.knotTol < 0.0)
    return GeNurbsStatus::kBadKnots;
  // Equal neighbours pass here; how often a knot may repeat is decided on the full form below.
  for (std::size_t i = 1; i < count; ++i)
    if (def.knots[i] < def.knots[i - 1]) return GeNurbsStatus::kBadKnots;
  if (!def.weights.empty()) {
    if (def.weights.size() != n) return GeNurbsStatus::kBadWeights;
    for (double w : def.weights)
      if (!std::isfinite(w) || !(w > 0.0)) return GeNurbsStatus::kBadWeights;
  }
  // The implied spans must be real: a period, or the last span of the open form.
  if (count == n + 1 && def.periodic && !(def.knots[n] - def.knots[n - 1] > def.knotTol)) return GeNurbsStatus::kBadKnots;
  if (count == n && !(def.knots[n - 1] - def.knots[n - 2] > def.knotTol)) return GeNurbsStatus::kBadKnots;
  // Expanding is allowed from here on, since degree, counts and order are settled. The last tests
  // need the full knots because the wrapped or continued ones count towards the interval and the
  // multiplicities too.
  const GeNurbsDef full = Expand(def);
  // Finite input can still overflow to infinity when the period or the last span is added.
  if (!AllFinite(full.knots)) return GeNurbsStatus::kBadKnots;
  const std::size_t nf = full.numPoints();
  // The curve lives between knots p and nf of the full form, and that stretch must be longer than
  // the tolerance. Six zeros with p = 2 and three points give length 0 and are refused.
  if (!(full.knots[nf] - full.knots[p] > def.knotTol)) return GeNurbsStatus::kBadKnots;
  if (!MultiplicitiesFit(full.knots, def.degree, def.knotTol)) return GeNurbsStatus::kBadKnots;
  return GeNurbsStatus::kOk;
}

// The output is assigned only after the check passes, so on a bad status the caller's object keeps
// its content.
GeNurbsStatus GeNurbsFullForm(const GeNurbsDef& def, GeNurbsDef& full) {
  if (GeNurbsStatus status = GeNurbsCheck(def); status != GeNurbsStatus::kOk) return status;
  full = Expand(def);
  return GeNurbsStatus::kOk;
}

GeNurbsStatus GeNurbsInterval(const GeNurbsDef& def, double& lower, double& upper) {
  GeNurbsDef full;
  if (GeNurbsStatus status = GeNurbsFullForm(def, full); status != GeNurbsStatus::kOk) return status;
  lower = full.knots[static_cast<std::size_t>(full.degree)];
  upper = full.knots[full.numPoints()];
  return GeNurbsStatus::kOk;
}

// The caller provides room for dim doubles in point; nothing is written there unless the status is
// kOk.
GeNurbsStatus GeNurbsEvaluate(const GeNurbsDef& def, double param, double* point) {
  GeNurbsDef full;
  if (GeNurbsStatus status = GeNurbsFullForm(def, full); status != GeNurbsStatus::kOk) return status;
  const int p = full.degree;
  const int n = static_cast<int>(full.numPoints());
  const int dim = full.dim;
  const std::vector<double>& u = full.knots;
  // NaN would pass through the clamp unchanged, so it is sent to the start of the interval.
  // Infinities clamp to the nearer end.
  param = std::isnan(param) ? u[p] : std::clamp(param, u[p], u[n]);
  // Stopping at n - 1 lets the end parameter be evaluated in the last span instead of running past
  // it. A parameter on an inner knot belongs to the span that starts there.
  int span = p;
  while (span < n - 1 && param >= u[span + 1]) ++span;
  // Homogeneous de Boor: dim coordinates times the weight, then the weight.
  const int w = dim + 1;
  std::vector<double> h(static_cast<std::size_t>(w * (p + 1)));
  for (int j = 0; j <= p; ++j) {
    const int i = span - p + j;
    const double weight = full.weights.empty() ? 1.0 : full.weights[i];
    for (int k = 0; k < dim; ++k) h[w * j + k] = full.points[dim * i + k] * weight;
    h[w * j + dim] = weight;
  }
  for (int r = 1; r <= p; ++r) {
    // Going downwards leaves row j - 1 at the previous level until row j has used it, so one
    // buffer is enough.
    for (int j = p; j >= r; --j) {
      const int i = span - p + j;
      // Coinciding knots give a zero denominator; alpha 0 then takes the previous row instead of
      // dividing by zero.
      const double denominator = u[i + p - r + 1] - u[i];
      const double alpha = denominator == 0.0 ? 0.0 : (param - u[i]) / denominator;
      for (int k = 0; k < w; ++k) h[w * j + k] = (1.0 - alpha) * h[w * (j - 1) + k] + alpha * h[w * j + k];
    }
  }
  // The result has gathered in row p. For a quarter circle with middle weight 0.7071 at 0.5 that
  // row is (0.6036, 0.6036, 0.8536), and dividing by the weight gives (0.7071, 0.7071).
  const double weight = h[w * p + dim] == 0.0 ? 1.0 : h[w * p + dim];
  for (int k = 0; k < dim; ++k) point[k] = h[w * p + k] / weight;
  return GeNurbsStatus::kOk;
}

}  // namespace kvs::standin
