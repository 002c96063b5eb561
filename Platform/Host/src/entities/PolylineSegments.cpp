// A lightweight polyline's segment made into a line or an arc.
#include "entities/PolylineSegments.h"

#include <Host/AcDbCurves.h>

namespace kvs::standin::host::polyline {

Acad::ErrorStatus EntityOf(const AcDbPolyline& polyline, const Segment& segment, AcDbEntity*& piece) {
  piece = nullptr;
  const Plane plane = PlaneOf(polyline);
  if (segment.curved) {
    const double start = segment.CcwStart();
    auto* arc = new AcDbArc(plane.World(segment.center), plane.normal, segment.radius, start,
                            start + std::fabs(segment.sweep));
    if (!arc) return Acad::eOutOfMemory;
    arc->setThickness(polyline.thickness());
    piece = arc;
  } else {
    if (segment.a == segment.b) return Acad::eOk;
    auto* line = new AcDbLine(plane.World(segment.a), plane.World(segment.b));
    if (!line) return Acad::eOutOfMemory;
    line->setNormal(plane.normal);
    line->setThickness(polyline.thickness());
    piece = line;
  }
  piece->setPropertiesFrom(&polyline);
  return Acad::eOk;
}

}  // namespace kvs::standin::host::polyline
