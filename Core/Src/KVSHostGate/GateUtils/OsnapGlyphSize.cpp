// The world size of the object-snap glyph.
#include "GateUtils/OsnapGlyphSize.h"

#include <KvsDebug.h>

#include <Host/AcDbCustomOsnap.h>

#include <cmath>

double GetOsnapGlyphWorldSize(const AcGiViewportDraw& viewportDraw) {
  AcGePoint2d pixelArea;
  viewportDraw.viewport().getNumPixelsInUnitSquare(AcGePoint3d(1.0, 1.0, 0.0), pixelArea, true);
  const double glyphPixels = acdbCustomOsnapManager()->osnapGlyphSize();
  // A zero, negative or NaN pixel count would give an infinite, negative or NaN size.
  RETERRIF3(!(pixelArea.y > 0.0) || !std::isfinite(glyphPixels / pixelArea.y), E_FAIL, 1.0);
  return glyphPixels / pixelArea.y;
}
