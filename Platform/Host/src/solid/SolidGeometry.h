// The geometry of a body's faces and edges as host values, and host curves and surfaces as the
// modeler's. Included only by the files of this folder.
#pragma once

#include <Host/AcGeNurbSurface.h>
#include <Host/AcGeSurface.h>

#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

namespace kvs::standin::host::solid {

// The face's surface, classified: a plane, sphere, cylinder, torus or cone when the modeler's surface is
// one, else a NURBS surface; bounded by the face's parameter box. Null when the modeler cannot say.
AcGeSurface* FaceSurface(const TopoDS_Face& face);
// True when the host surface FaceSurface gives runs the modeler's way (its normal the modeler's
// surface normal); an analytic surface placed left-handed by the modeler is turned round.
bool FaceSurfaceAgrees(const TopoDS_Face& face);
// The face's surface as a NURBS surface over its parameter box; false when it cannot be converted.
bool FaceNurbs(const TopoDS_Face& face, AcGeNurbSurface& nurbs);
// The edge's curve: a segment, circular or elliptical arc, else a NURBS curve, running along the
// modeler's curve; null for a degenerate edge or one the modeler cannot convert.
AcGeCurve3d* EdgeCurve(const TopoDS_Edge& edge);

// The modeler's curve of a host curve and the map from its parameter to the host's (host = scale·w +
// offset) with the host curve's parameter range; a null handle for a kind it does not take.
struct ModelerCurve {
  Handle(Geom_Curve) curve;
  double scale = 1.0;
  double offset = 0.0;
  double lower = 0.0;
  double upper = 0.0;
  bool boundedBelow = false;
  bool boundedAbove = false;
  bool angular = false;  // a host parameter that is an angle: brought into [lower, lower + 2π)
};
ModelerCurve ToModelerCurve(const AcGeCurve3d& curve);
// The modeler's surface of a host surface (the external bounded surface's base); null for none.
Handle(Geom_Surface) ToModelerSurface(const AcGeSurface& surface);

}  // namespace kvs::standin::host::solid
