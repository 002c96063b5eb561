// The world drawing of a body: its faces as triangle shells or its edges as curves.
#pragma once

#include <Host/AcGi.h>

#include <TopoDS_Shape.hxx>

namespace kvs::standin::host::solid {

// Regen type 4: each face n (numbered as the body's faces) a filled shell of triangles under marker 4n+1;
// otherwise each edge n under marker 4n+2 (circles, arcs and elliptical arcs as such, other edges as
// polylines). The deviation is the drawing's of type 1 at the shape's centre.
void DrawShape(AcGiWorldDraw& draw, const TopoDS_Shape& shape);

}  // namespace kvs::standin::host::solid
