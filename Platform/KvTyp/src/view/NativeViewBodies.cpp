// The platform library's body of the native view's pixel size.
#include <ikavrix.h>

#include <cmath>

// Implementation notes: the world point is taken to the device through the view's world-to-device
// matrix; that device point and its neighbour one pixel along the device x axis go back to the world
// through the matrix's inverse, and their distance is the pixel size there (a projective matrix makes
// it depend on the point). A view that gives no usable matrix (a failed call, a singular matrix, a
// vanishing or non-finite size) answers 1.0, so callers that scale by the pixel size keep working.
double IKvsNativeView::getPixelSize(const KvGePoint3d& point) {
  KvGeMatrix3d worldToDevice;
  if (FAILED(getWorldToDC(worldToDevice))) return 1.0;
  KvGeMatrix3d deviceToWorld;
  if (!worldToDevice.inverse(deviceToWorld, KvGeContext::gTol.equalPoint())) return 1.0;

  KvGePoint3d device = point;
  device.transformBy(worldToDevice);
  KvGePoint3d here = device;
  KvGePoint3d next = device + KvGeVector3d(1.0, 0.0, 0.0);
  here.transformBy(deviceToWorld);
  next.transformBy(deviceToWorld);
  const double size = here.distanceTo(next);
  if (!std::isfinite(size) || size <= KvGeContext::gTol.equalPoint()) return 1.0;
  return size;
}
