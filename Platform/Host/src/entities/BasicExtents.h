// Geometric extents of the host classes that keep none of their own (2D solid, text, hatch).
#pragma once

#include <Host/AcDb.h>

namespace kvs::standin::host {

// The entity's box when it is a 2D solid, a text or a hatch; eInvalidExtents otherwise (and for an
// empty text or a hatch without loops).
Acad::ErrorStatus BasicEntityExtents(const AcDbEntity& entity, AcDbExtents& extents);

}  // namespace kvs::standin::host
