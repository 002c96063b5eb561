// The arc-length dimension over the host's three-point angular dimension: the length of the arc
// between the two extension-line points about the centre point. Its geometry and style are the host
// parent's; until it draws and files itself it files, transforms and draws as its parent.
#pragma once

#include <Host/AcDbDimensions.h>

class KvArcDimension : public AcDb3PointAngularDimension {
 public:
  ACRX_DECLARE_MEMBERS(KvArcDimension)
  // Registers the class once with the constants of its row (and rebuilds the hierarchy); the class.
  static AcRxClass* rxInit();
  // A new default object on the host heap; null when the heap fails.
  static AcRxObject* pseudoConstructor();

  KvArcDimension() = default;
  ~KvArcDimension() override = default;

  // Distance from the centre point to the first extension-line point.
  virtual double radius() const;
  virtual void noOp();
  // The arc length into length; eOk.
  virtual Acad::ErrorStatus getArcLength(double& length) const;
  // The radius times the unsigned angle (0 to pi) between the directions from the centre to the two
  // extension-line points.
  virtual double arcLength() const;
  // The angle from the centre-to-second-point direction to the centre-to-first-point direction about
  // the normal, 0 to 2 pi.
  virtual double arcAngle() const;
  virtual AcGePoint3d centerPoint() const;
  // Need write access; set the host value.
  virtual Acad::ErrorStatus setXLine1Point(const AcGePoint3d& point);
  virtual Acad::ErrorStatus setXLine2Point(const AcGePoint3d& point);
  virtual Acad::ErrorStatus setCenterPoint(const AcGePoint3d& point);
};
