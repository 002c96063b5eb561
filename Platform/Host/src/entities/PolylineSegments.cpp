// A polyline's segment made into a line or an arc.
#include "entities/PolylineSegments.h"

#include <Host/AcDbCurves.h>

namespace kvs::standin::host::polyline {

Acad::ErrorStatus EntityOf(const AcDbPolyline& polyline, const Segment& segment, AcDbEntity*& piece) {
  return EntityOf(polyline, PlaneOf(polyline), polyline.thickness(), segment, piece);
}

Acad::ErrorStatus EntityOf(const AcDbEntity& source, const Plane& plane, double thickness, const Segment& segment,
                           AcDbEntity*& piece) {
  piece = nullptr;
  if (segment.curved) {
    const double start = segment.CcwStart();
    auto* arc = new AcDbArc(plane.World(segment.center), plane.normal, segment.radius, start,
                            start + std::fabs(segment.sweep));
    if (!arc) return Acad::eOutOfMemory;
    arc->setThickness(thickness);
    piece = arc;
  } else {
    if (segment.a == segment.b) return Acad::eOk;
    auto* line = new AcDbLine(plane.World(segment.a), plane.World(segment.b));
    if (!line) return Acad::eOutOfMemory;
    line->setNormal(plane.normal);
    line->setThickness(thickness);
    piece = line;
  }
  piece->setPropertiesFrom(&source);
  return Acad::eOk;
}

}  // namespace kvs::standin::host::polyline
