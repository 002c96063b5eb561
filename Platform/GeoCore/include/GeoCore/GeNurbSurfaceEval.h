// Evaluation of a NURBS surface held as GeNurbSurface data: the point, derivatives and normal at (u, v)
// and the parameters of the surface's point nearest a given point. The geometry library underneath
// does the work (src/nurbs/NurbsSurface.cpp); every entry point answers a status and lets none of its
// exceptions out. Knots within the knot tolerance are one knot; the surface runs over
// [knot(degree), knot(count)] in each direction.
#pragma once

#include <GeoCore/GeNurbSurface.h>
#include <GeoCore/GeNurbs.h>

#include <vector>

namespace kvs::standin {

// A surface as flat data: control points x, y, z each, u varying fastest.
struct GeNurbsSurfaceDef {
  int degreeU = 0;
  int degreeV = 0;
  int countU = 0;
  int countV = 0;
  double knotTol = kGePlatformKnotTolerance;
  std::vector<double> knotsU;
  std::vector<double> knotsV;
  std::vector<double> points;
  std::vector<double> weights;
};

// The point, first derivatives and unit normal (du × dv; zero where they are parallel) at (u, v),
// clamped to the surface's interval. Any pointer may be null.
GEOCORE_API GeNurbsStatus GeNurbsSurfaceEvaluate(const GeNurbsSurfaceDef& def, double u, double v,
                                                 double* point, double* du, double* dv, double* normal);
// The parameters of the surface's point nearest the given one (x, y, z).
GEOCORE_API GeNurbsStatus GeNurbsSurfaceParamOf(const GeNurbsSurfaceDef& def, const double* point, double& u,
                                                double& v);

template <class Tag>
GeNurbsSurfaceDef GeNurbsSurfaceDefOf(const GeNurbSurface<Tag>& surface) {
  GeNurbsSurfaceDef def;
  def.degreeU = surface.degreeInU();
  def.degreeV = surface.degreeInV();
  def.countU = surface.numControlPointsInU();
  def.countV = surface.numControlPointsInV();
  def.knotTol = surface.knotTolerance();
  def.knotsU = surface.knotsInU();
  def.knotsV = surface.knotsInV();
  def.weights = surface.weights();
  def.points.reserve(surface.controlPoints().size() * 3);
  for (const auto& p : surface.controlPoints()) {
    def.points.push_back(p.x);
    def.points.push_back(p.y);
    def.points.push_back(p.z);
  }
  return def;
}

}  // namespace kvs::standin
