// The pseudo circle's grips.
#include "kvsBaseObject/kvsPseudoPrimitives.h"

#include "EntCvt/EntCvtPlane.h"

std::array<AcGeVector3d, 4> PseudoCircleQuadrantAxes(const AcGeVector3d& normal) {
  AcGeVector3d xAxis, yAxis;
  kvs::gate::PlaneAxes(normal, xAxis, yAxis);
  return {xAxis, -xAxis, yAxis, -yAxis};
}

Acad::ErrorStatus kvsPseudoCircle::subMoveGripPointsAt(const AcDbIntArray& indices, const AcGeVector3d& offset) {
  assertWriteEnabled(true, true);
  if (indices.isEmpty()) return Acad::eOk;
  int grip = 0;
  for (int i = indices.length() - 1; i >= 0 && grip == 0; --i) grip = indices[i];
  if (grip == 0) return setCenter(center() + offset);
  if (grip < 1 || grip > 4) return Acad::eOk;
  const AcGeVector3d quadrant = PseudoCircleQuadrantAxes(normal())[static_cast<std::size_t>(grip - 1)] * radius();
  // A radius the circle refuses (a grip dragged onto the centre) is the answer, the circle unchanged.
  return setRadius((quadrant + offset).length());
}
