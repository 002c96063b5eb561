// The wipeout's point fitting and its typed open.
#include <Host/AcDbWipeout.h>

#include "image/ImageOpen.h"
#include "rx/HostClass.h"

#include <Host/AcDbFiler.h>

#include <algorithm>
#include <cmath>

// Rescales a wipeout's boundary points relative to a given minimum corner so that the largest
// offset becomes 1, and opens wipeouts by id through the typed open the image classes share.
KVS_HOST_DEFINE_CLASS(AcDbWipeout, AcDbRasterImage, u"WIPEOUT")

namespace {

bool Finite(const AcGePoint2d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

Acad::ErrorStatus AcDbWipeout::fitPointsToImage(AcGePoint2dArray& points, AcGePoint2d& minPoint, double& scale,
                                                bool flipY) {
  if (points.length() < 2 || !Finite(minPoint)) return Acad::eInvalidInput;
  double extent = 0.0;
  for (const AcGePoint2d& p : points.items()) {
    if (!Finite(p)) return Acad::eInvalidInput;
    // One divisor serves both axes, which keeps the proportions: offsets up to 4 in x and 2 in y
    // give 1 and 0.5.
    extent = std::max({extent, p.x - minPoint.x, p.y - minPoint.y});
  }
  // Without a positive offset the division has no meaning, and the subtraction may have
  // overflowed; the caller's points are still unchanged here.
  if (!(extent > 0.0) || !std::isfinite(extent)) return Acad::eInvalidInput;
  for (int i = 0; i < points.length(); ++i) {
    AcGePoint2d fitted((points[i].x - minPoint.x) / extent, (points[i].y - minPoint.y) / extent);
    if (flipY) fitted.y = 1.0 - fitted.y;
    points[i] = fitted;
  }
  scale = extent;
  return Acad::eOk;
}

Acad::ErrorStatus acdbOpenObject(AcDbWipeout*& wipeout, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return kvs::standin::host::TypedOpen<AcDbWipeout>(wipeout, id, mode, openErased);
}
