// The transformation of a paper-space viewport.
#include "KVSHostGate/KvViewports.h"

#include <Host/AcDbViewport.h>

#include <cmath>

namespace {

// The view's axes from its direction: x = world z × direction; a direction along world z (either way)
// keeps the world axes, mirrored in x and z when it looks down.
void ViewAxes(const AcGeVector3d& direction, AcGeVector3d& x, AcGeVector3d& y, AcGeVector3d& z) {
  z = direction.normal();
  x = AcGeVector3d::kZAxis.crossProduct(direction);
  if (x.length() == 0.0) {
    const bool down = z.z < 0.0;
    x = AcGeVector3d(down ? -1.0 : 1.0, 0.0, 0.0);
    y = AcGeVector3d(0.0, 1.0, 0.0);
    z = AcGeVector3d(0.0, 0.0, down ? -1.0 : 1.0);
    return;
  }
  x = x.normal();
  y = z.crossProduct(x);
}

// The perspective projection of a lens: the identity unless perspective is on.
AcGeMatrix3d Perspective(const AcDbViewport& viewport) {
  AcGeMatrix3d m;
  if (!viewport.isPerspectiveOn()) return m;
  const double aspect = viewport.width() / viewport.height();
  const double lens = viewport.lensLength() * viewport.viewHeight() * std::sqrt(aspect * aspect + 1.0) / 42.0;
  const double distance = viewport.viewDirection().length();
  m(2, 2) = (lens - (distance - lens)) / lens;
  m(2, 3) = (distance - lens) * (distance - lens) / lens;
  m(3, 2) = -1.0 / lens;
  m(3, 3) = distance / lens;
  return m;
}

// The sizes the matrix divides by are positive numbers: the height, the view height and (with
// perspective on) the lens length. Otherwise the matrix would be made of NaN and infinities.
bool HasUsableSizes(const AcDbViewport& viewport) {
  if (!(viewport.height() > 0.0) || !(viewport.viewHeight() > 0.0)) return false;
  return !viewport.isPerspectiveOn() || viewport.lensLength() > 0.0;
}

// Sizes so small that a quotient overflows (or a product underflows to 0) still give no usable matrix.
bool IsFinite(const AcGeMatrix3d& m) {
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      if (!std::isfinite(m(row, column))) return false;
  return true;
}

}  // namespace

void KvGetViewportMatrix(const AcDbObjectId& viewportId, AcGeMatrix3d& matrix) {
  AcDbViewport* viewport = nullptr;
  if (acdbOpenObject(viewport, viewportId, AcDb::kForRead) != Acad::eOk || !viewport) return;
  if (!HasUsableSizes(*viewport)) {
    viewport->close();
    return;
  }
  AcGeVector3d x, y, z;
  ViewAxes(viewport->viewDirection(), x, y, z);
  const AcGePoint3d target = viewport->viewTarget();
  const AcGePoint3d centre = viewport->centerPoint();
  const AcGePoint2d viewCentre = viewport->viewCenter();

  // Paper to the view's sheet units around the centre point.
  const AcGeMatrix3d toSheet = AcGeMatrix3d::translation(AcGePoint3d::kOrigin - centre) *
                               AcGeMatrix3d::scaling(viewport->viewHeight() / viewport->height(), centre);
  // View coordinates (around the view centre) to model space.
  const AcGeMatrix3d toModel = AcGeMatrix3d::rotation(-viewport->twistAngle(), z, target) *
                               AcGeMatrix3d::translation(target - AcGePoint3d::kOrigin) *
                               AcGeMatrix3d().setCoordSystem(AcGePoint3d::kOrigin, x, y, z) *
                               AcGeMatrix3d::translation(AcGeVector3d(viewCentre.x, viewCentre.y, 0.0));
  const AcGeMatrix3d result = toSheet.inverse() * Perspective(*viewport) * toModel.inverse();
  viewport->close();
  if (IsFinite(result)) matrix = result;
}

bool KvUsableCustomScale(double scale) {
  constexpr double kSmallestScale = 1e-9;
  return std::isfinite(scale) && scale > kSmallestScale;
}
