// The dimension's measurement and block (bodies follow).
#include <Host/AcDbDimensions.h>

Acad::ErrorStatus AcDbDimension::measurement(double& value) const {
  value = 0.0;
  return Acad::eNotApplicable;
}

Acad::ErrorStatus AcDbDimension::recomputeDimBlock(bool) {
  assertWriteEnabled();
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDimension::subClose() { return AcDbEntity::subClose(); }

Acad::ErrorStatus AcDbDimension::kvsHostTransformBy(const AcGeMatrix3d&) { return Acad::eNotApplicable; }
Acad::ErrorStatus AcDbDimension::kvsHostGeomExtents(AcDbExtents&) const { return Acad::eInvalidExtents; }
Acad::ErrorStatus AcDbDimension::kvsHostExplode(AcDbVoidPtrArray&) const { return Acad::eNotApplicable; }
Adesk::Boolean AcDbDimension::kvsHostWorldDraw(AcGiWorldDraw*) { return Adesk::kTrue; }
