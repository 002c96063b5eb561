// World sizes of screen things: a pixel, the pick aperture and the object-snap glyph.
#pragma once

#include <Host/AcGe.h>

// The world size of one pixel at the point, from the native view of the working drawing's document;
// 1.0 (logged) without a document or a view.
double GetPixelWorldSize(const AcGePoint3d& point);
// APERTURE pixels (0 counts as 3) times the pixel size at the point; 1.0 (logged) without a working
// database.
double GetApertureWorldSize(const AcGePoint3d& point);
