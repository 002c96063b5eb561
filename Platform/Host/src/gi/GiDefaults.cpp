// The host's default bodies of the drawing interfaces' optional operations: a drawing class overrides
// only what it takes.
#include <Host/AcGi.h>

Adesk::Boolean AcGiContext::isBoundaryClipping() const {
  return Adesk::kFalse;
}
bool AcGiContext::supportsFillTrait() const {
  return false;
}

void AcGiSubEntityTraits::setTransparency(const AcCmTransparency&) {}
AcCmTransparency AcGiSubEntityTraits::transparency() const {
  return AcCmTransparency();
}

Adesk::Boolean AcGiCommonDraw::secondaryCall() const {
  return Adesk::kFalse;
}

AcGeMatrix3d AcGiGeometry::pushPositionTransform(AcGiPositionTransformBehavior, const AcGePoint3d&) {
  return AcGeMatrix3d();
}
AcGeMatrix3d AcGiGeometry::pushPositionTransform(AcGiPositionTransformBehavior, const AcGePoint2d&) {
  return AcGeMatrix3d();
}
AcGeMatrix3d AcGiGeometry::pushScaleTransform(AcGiScaleTransformBehavior, const AcGePoint3d&) {
  return AcGeMatrix3d();
}
AcGeMatrix3d AcGiGeometry::pushScaleTransform(AcGiScaleTransformBehavior, const AcGePoint2d&) {
  return AcGeMatrix3d();
}
AcGeMatrix3d AcGiGeometry::pushOrientationTransform(AcGiOrientationTransformBehavior) {
  return AcGeMatrix3d();
}

Adesk::Boolean AcGiGeometry::polygon(Adesk::UInt32, const AcGePoint3d*) const {
  return Adesk::kFalse;
}
Adesk::Boolean AcGiGeometry::polyline(const AcGiPolyline&) const {
  return Adesk::kFalse;
}
Adesk::Boolean AcGiGeometry::polyPolyline(Adesk::UInt32, const AcGiPolyline*) const {
  return Adesk::kFalse;
}
Adesk::Boolean AcGiGeometry::polyPolygon(Adesk::UInt32, const Adesk::UInt32*, const AcGePoint3d*,
                                         const Adesk::UInt32*, const AcGePoint3d*) const {
  return Adesk::kFalse;
}
Adesk::Boolean AcGiGeometry::pline(const AcDbPolyline&, Adesk::UInt32, Adesk::UInt32) const {
  return Adesk::kFalse;
}
Adesk::Boolean AcGiGeometry::image(const AcGiImageBGRA32&, const AcGePoint3d&, const AcGeVector3d&,
                                   const AcGeVector3d&) const {
  return Adesk::kFalse;
}
Adesk::Boolean AcGiGeometry::rowOfDots(int, const AcGePoint3d&, const AcGeVector3d&) const {
  return Adesk::kFalse;
}
Adesk::Boolean AcGiGeometry::pushClipBoundary(AcGiClipBoundary*) {
  return Adesk::kFalse;
}
void AcGiGeometry::popClipBoundary() {}
Adesk::Boolean AcGiGeometry::polypoint(Adesk::UInt32, const AcGePoint3d*, const AcGeVector3d*,
                                       const Adesk::LongPtr*) const {
  return Adesk::kFalse;
}
Adesk::Boolean AcGiGeometry::edge(const AcArray<AcGeCurve2d*>&) const {
  return Adesk::kFalse;
}

Adesk::Boolean AcGiGeometry::worldLine(const AcGePoint3d pnts[2]) {
  AcGeMatrix3d worldToModel;
  getWorldToModelTransform(worldToModel);
  const AcGePoint3d points[2] = {worldToModel * pnts[0], worldToModel * pnts[1]};
  return polyline(2, points);
}

void AcGiWorldGeometry::setExtents(AcGePoint3d*) const {}
