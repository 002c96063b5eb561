// The host's plane: origin, unit normal and axes; entity intersections take one as their projection
// plane, 2D constraint groups as their work plane.
#pragma once

#include <GeoCore/GePlane.h>
#include <Host/AcGe.h>

using AcGePlane = kvs::standin::GePlane<kvs::standin::AcGeTag>;
