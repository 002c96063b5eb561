// The pseudo line's extension.
#include "kvsBaseObject/kvsPseudoPrimitives.h"

namespace {

// A point this near to the other end would leave a line of no length.
constexpr double kEndTolerance = 0.0001;

}  // namespace

Acad::ErrorStatus kvsPseudoLine::extend(Adesk::Boolean extendStart, const AcGePoint3d& toPoint) {
  assertWriteEnabled(true, true);
  const AcGePoint3d start = startPoint();
  const AcGePoint3d end = endPoint();
  const AcGePoint3d& moved = extendStart ? start : end;
  const AcGePoint3d& kept = extendStart ? end : start;
  if (toPoint.distanceTo(kept) <= kEndTolerance || moved.distanceTo(toPoint) > kept.distanceTo(toPoint))
    return Acad::eInvalidInput;
  return extendStart ? setStartPoint(toPoint) : setEndPoint(toPoint);
}
