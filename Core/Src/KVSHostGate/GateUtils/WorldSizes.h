// World sizes of screen things: a pixel, the pick aperture and the object-snap glyph.
#pragma once

#include <Host/AcGe.h>
#include <Host/AcGi.h>

// The world size of one pixel at the point, from the native view of the working drawing's document;
// 1.0 (logged) without a document or a view.
double GetPixelWorldSize(const AcGePoint3d& point);
// APERTURE pixels (0 counts as 3) times the pixel size at the point; 1.0 (logged) without a working
// database.
double GetApertureWorldSize(const AcGePoint3d& point);
// The host's snap glyph size in pixels divided by the pixels in y of a unit square the viewport reports
// at (1, 1, 0), perspective included. 1.0 (logged) when the viewport reports no positive finite area
// or the size is not finite.
double GetOsnapGlyphWorldSize(const AcGiViewportDraw& viewportDraw);
