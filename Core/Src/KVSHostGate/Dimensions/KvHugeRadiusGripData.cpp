// The jogged radius dimension's grip-data forms: none, so the host uses the point and index forms.
#include "Dimensions/KvHugeRadius.h"

Acad::ErrorStatus KvHugeRadius::getGripPoints(AcDbGripDataPtrArray&, double, int, const AcGeVector3d&, int) const {
  return Acad::eNotImplementedYet;
}

Acad::ErrorStatus KvHugeRadius::subMoveGripPointsAt(const AcDbVoidPtrArray&, const AcGeVector3d&, int) {
  return Acad::eNotImplementedYet;
}
