// The host's drawing interfaces an entity's viewport drawing reads: the viewport and its draw context.
// Both are abstract; the host's graphics and the tests supply them (Host/Testing/GiTesting.h).
#pragma once

#include <Host/AcGe.h>
#include <Host/AcRx.h>

// The viewport an entity is drawn in.
class KVS_HOST_API AcGiViewport : public AcRxObject {
 public:
  // How many pixels a unit square at the world point covers, in x and y; with includePerspective the
  // perspective at the point counts.
  virtual void getNumPixelsInUnitSquare(const AcGePoint3d& givenWorldpt, AcGePoint2d& pixelArea,
                                        bool includePerspective = true) const = 0;
};

// The context of an entity's viewport drawing.
class KVS_HOST_API AcGiViewportDraw : public AcRxObject {
 public:
  virtual AcGiViewport& viewport() const = 0;
};
