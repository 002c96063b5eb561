// The world size of the object-snap glyph.
#pragma once

#include <Host/AcGi.h>

// The host's snap glyph size in pixels divided by the pixels in y of a unit square the viewport reports
// at (1, 1, 0), perspective included. 1.0 (logged) when the viewport reports no positive finite area
// or the size is not finite.
double GetOsnapGlyphWorldSize(const AcGiViewportDraw& viewportDraw);
