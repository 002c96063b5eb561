// The host's plane: origin, unit normal and axes, a plain value (entity intersections take one as their
// projection plane, 2D constraint groups as their work plane) and a surface of kind 25.
#pragma once

#include <Host/AcGePlaneSurface.h>

using AcGePlane = AcGePlaneSurface;
