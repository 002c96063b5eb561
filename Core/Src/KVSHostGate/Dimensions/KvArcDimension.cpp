// The arc-length dimension: registration and its own measures.
#include "Dimensions/KvArcDimension.h"

#include <cmath>
#include <numbers>

#include "kvsBaseObject/ModuleClasses.h"

AcRxObject* KvArcDimension::pseudoConstructor() {
  return new KvArcDimension;
}
AcRxClass* KvArcDimension::desc() {
  return ModuleClassDesc(ModuleClass::KvArcDimension);
}
AcRxClass* KvArcDimension::isA() const {
  return desc();
}
AcRxClass* KvArcDimension::rxInit() {
  return RegisterModuleEntityClass(ModuleClass::KvArcDimension);
}

double KvArcDimension::radius() const {
  // A full three-dimensional length, unlike DistanceXY, which leaves z out.
  return (xLine1Point() - centerPoint()).length();
}

void KvArcDimension::noOp() {}

Acad::ErrorStatus KvArcDimension::getArcLength(double& length) const {
  length = arcLength();
  return Acad::eOk;
}

double KvArcDimension::arcLength() const {
  const AcGePoint3d center = centerPoint();
  // angleTo is in radians, so the product is a length directly: radius 2 with directions at a
  // right angle gives 2 x pi / 2, about 3.14.
  return radius() * (xLine1Point() - center).angleTo(xLine2Point() - center);
}

double KvArcDimension::arcAngle() const {
  const AcGePoint3d center = centerPoint();
  const AcGeVector3d from = xLine2Point() - center;
  const AcGeVector3d to = xLine1Point() - center;
  // The cross product along the normal and the dot product carry the same factor of both lengths,
  // so the vectors need no normalising. From +x to -y about +z they are negative and 0, giving -pi
  // / 2, which the next step turns into 3 pi / 2.
  double angle = std::atan2(from.crossProduct(to).dotProduct(normal()), from.dotProduct(to));
  if (angle < 0.0) angle += 2.0 * std::numbers::pi;
  return angle;
}

AcGePoint3d KvArcDimension::centerPoint() const {
  // The qualified name reaches the host parent's method; an unqualified call would come back to
  // this one without end.
  return AcDb3PointAngularDimension::centerPoint();
}

Acad::ErrorStatus KvArcDimension::setXLine1Point(const AcGePoint3d& point) {
  // Write access is asserted before the host value is touched, here and in the two setters below.
  assertWriteEnabled();
  return AcDb3PointAngularDimension::setXLine1Point(point);
}

Acad::ErrorStatus KvArcDimension::setXLine2Point(const AcGePoint3d& point) {
  assertWriteEnabled();
  return AcDb3PointAngularDimension::setXLine2Point(point);
}

Acad::ErrorStatus KvArcDimension::setCenterPoint(const AcGePoint3d& point) {
  assertWriteEnabled();
  return AcDb3PointAngularDimension::setCenterPoint(point);
}
