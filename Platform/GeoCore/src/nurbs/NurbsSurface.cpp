// NURBS surface evaluation and closest points through the geometry library: the flat definition is
// built as the library's B-spline surface (knots within the knot tolerance merged into multiplicities);
// its exceptions are caught and answered as kFailed.
#include <GeoCore/GeNurbSurfaceEval.h>

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <algorithm>
#include <cmath>
#include <gp_Vec.hxx>

namespace kvs::standin {

namespace {

// The operation's own status is passed through. Whatever it throws ends here, so callers see a
// status and no exception; outputs written before the throw keep what they were given.
template <class F>
GeNurbsStatus Guarded(F&& operation) {
  try {
    return operation();
  } catch (...) {
    return GeNurbsStatus::kFailed;
  }
}

// The check GeNurbSurface::status makes, on the flat form.
GeNurbsStatus Check(const GeNurbsSurfaceDef& def) {
  if (def.degreeU < 1 || def.degreeV < 1 || def.degreeU > kGeNurbsMaxDegree ||
      def.degreeV > kGeNurbsMaxDegree)
    return GeNurbsStatus::kBadDegree;
  // As the degrees are at least 1 by now, this also proves both counts positive before they are
  // cast to unsigned. A grid of 3 by 3 points needs 27 coordinates.
  if (def.countU <= def.degreeU || def.countV <= def.degreeV ||
      def.points.size() != static_cast<std::size_t>(def.countU) * static_cast<std::size_t>(def.countV) * 3)
    return GeNurbsStatus::kBadControlPoints;
  for (double c : def.points)
    if (!std::isfinite(c)) return GeNurbsStatus::kBadControlPoints;
  if (def.knotsU.size() != static_cast<std::size_t>(def.countU + def.degreeU + 1) ||
      def.knotsV.size() != static_cast<std::size_t>(def.countV + def.degreeV + 1))
    return GeNurbsStatus::kBadKnots;
  // One weight belongs to one point of three coordinates; an empty list means a surface without
  // weights.
  if (!def.weights.empty() && def.weights.size() * 3 != def.points.size()) return GeNurbsStatus::kBadWeights;
  for (double w : def.weights)
    if (!std::isfinite(w) || !(w > 0.0)) return GeNurbsStatus::kBadWeights;
  return GeNurbsStatus::kOk;
}

// Splits a flat knot list into values and multiplicities: {0, 0, 0, 1, 1, 1} becomes {0, 1} with
// {3, 3}. A run is measured from its first knot, whose value it keeps, so merging moves no knot of
// an ascending list by more than the tolerance. Both output vectors must come in empty, because
// the results are appended.
void Distinct(const std::vector<double>& flat, double tol, std::vector<double>& knots,
              std::vector<int>& mults) {
  for (double knot : flat) {
    if (!knots.empty() && knot - knots.back() <= tol) {
      ++mults.back();
    } else {
      knots.push_back(knot);
      mults.push_back(1);
    }
  }
}

// Needs a definition that passed Check, since the points are indexed without further tests. The
// library's constructor throws on knots or multiplicities it does not accept, so the call belongs
// inside Guarded.
Handle(Geom_BSplineSurface) Build(const GeNurbsSurfaceDef& def) {
  TColgp_Array2OfPnt poles(1, def.countU, 1, def.countV);
  TColStd_Array2OfReal weights(1, def.countU, 1, def.countV);
  for (int j = 0; j < def.countV; ++j)
    for (int i = 0; i < def.countU; ++i) {
      // U runs fastest in the flat arrays, while the library's arrays count from 1. With countU =
      // 3, i = 1 and j = 2 give k = 7, so coordinates 21 to 23 become pole (2, 3).
      const std::size_t k =
          static_cast<std::size_t>(j) * static_cast<std::size_t>(def.countU) + static_cast<std::size_t>(i);
      poles.SetValue(i + 1, j + 1, gp_Pnt(def.points[3 * k], def.points[3 * k + 1], def.points[3 * k + 2]));
      weights.SetValue(i + 1, j + 1, def.weights.empty() ? 1.0 : def.weights[k]);
    }
  std::vector<double> ku, kv;
  std::vector<int> mu, mv;
  Distinct(def.knotsU, def.knotTol, ku, mu);
  Distinct(def.knotsV, def.knotTol, kv, mv);
  TColStd_Array1OfReal knotsU(1, static_cast<int>(ku.size())), knotsV(1, static_cast<int>(kv.size()));
  TColStd_Array1OfInteger multsU(1, static_cast<int>(mu.size())), multsV(1, static_cast<int>(mv.size()));
  for (std::size_t i = 0; i < ku.size(); ++i) {
    knotsU.SetValue(static_cast<int>(i) + 1, ku[i]);
    multsU.SetValue(static_cast<int>(i) + 1, mu[i]);
  }
  for (std::size_t i = 0; i < kv.size(); ++i) {
    knotsV.SetValue(static_cast<int>(i) + 1, kv[i]);
    multsV.SetValue(static_cast<int>(i) + 1, mv[i]);
  }
  return new Geom_BSplineSurface(poles, weights, knotsU, knotsV, multsU, multsV, def.degreeU, def.degreeV);
}

// A null pointer means the caller does not want this result, so the outputs that go through here
// are optional.
void Put(double* out, const gp_XYZ& xyz) {
  if (!out) return;
  out[0] = xyz.X();
  out[1] = xyz.Y();
  out[2] = xyz.Z();
}

}  // namespace

GeNurbsStatus GeNurbsSurfaceEvaluate(const GeNurbsSurfaceDef& def, double u, double v, double* point,
                                     double* du, double* dv, double* normal) {
  if (const GeNurbsStatus status = Check(def); status != GeNurbsStatus::kOk) return status;
  // A NaN would survive the clamp below, so parameters that are not finite are refused. Finite
  // ones outside the surface are moved to its edge.
  if (!std::isfinite(u) || !std::isfinite(v)) return GeNurbsStatus::kBadArgument;
  return Guarded([&] {
    const Handle(Geom_BSplineSurface) surface = Build(def);
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    surface->Bounds(u0, u1, v0, v1);
    gp_Pnt p;
    gp_Vec d1u, d1v;
    surface->D1(std::clamp(u, u0, u1), std::clamp(v, v0, v1), p, d1u, d1v);
    Put(point, p.XYZ());
    Put(du, d1u.XYZ());
    Put(dv, d1v.XYZ());
    // The normal follows du x dv, so swapping U and V would flip it. Where the two are parallel or
    // one vanishes, as at a collapsed edge, Normalize would throw and the whole call would become
    // kFailed; a zero vector is returned instead, and the point and derivatives stay usable.
    gp_Vec n = d1u.Crossed(d1v);
    if (n.Magnitude() > 1e-300)
      n.Normalize();
    else
      n = gp_Vec(0.0, 0.0, 0.0);
    Put(normal, n.XYZ());
    return GeNurbsStatus::kOk;
  });
}

// All three coordinates of point are read, so it must not be null. Neither u nor v is touched when
// the definition or the point is refused.
GeNurbsStatus GeNurbsSurfaceParamOf(const GeNurbsSurfaceDef& def, const double* point, double& u, double& v) {
  if (const GeNurbsStatus status = Check(def); status != GeNurbsStatus::kOk) return status;
  if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2]))
    return GeNurbsStatus::kBadArgument;
  return Guarded([&] {
    const Handle(Geom_BSplineSurface) surface = Build(def);
    const gp_Pnt target(point[0], point[1], point[2]);
    // The library looks for perpendicular feet of the point on the surface; of several, the one at
    // the lowest distance is taken.
    GeomAPI_ProjectPointOnSurf projection(target, surface);
    if (projection.NbPoints() > 0) {
      projection.LowerDistanceParameters(u, v);
      return GeNurbsStatus::kOk;
    }
    // No perpendicular foot: the nearest point lies on the boundary; take the nearest of a grid.
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    surface->Bounds(u0, u1, v0, v1);
    constexpr int kSteps = 64;
    // A negative value marks that no sample has been taken yet, which no squared distance can be.
    // The 65 by 65 samples include both ends of each range, and on a tie the first one found
    // stays. The answer is a grid position, so it is no finer than 1/64 of the range.
    double best = -1.0;
    for (int i = 0; i <= kSteps; ++i)
      for (int j = 0; j <= kSteps; ++j) {
        const double su = u0 + (u1 - u0) * i / kSteps, sv = v0 + (v1 - v0) * j / kSteps;
        const double d = surface->Value(su, sv).SquareDistance(target);
        if (best < 0.0 || d < best) {
          best = d;
          u = su;
          v = sv;
        }
      }
    return GeNurbsStatus::kOk;
  });
}

}  // namespace kvs::standin
