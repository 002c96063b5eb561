// LASTPOINT through the variable table, so that its journal and notifications are the usual ones.
#include "editor/LastPoint.h"

#include <Host/AcEd.h>

namespace kvs::standin::host {

AcGePoint3d LastPoint() {
  resbuf value{};
  if (acedGetVar(u"LASTPOINT", &value) != RTNORM) return AcGePoint3d();
  return AcGePoint3d(value.resval.rpoint[0], value.resval.rpoint[1], value.resval.rpoint[2]);
}

void SetLastPoint(const AcGePoint3d& point) {
  resbuf value{};
  value.restype = RT3DPOINT;
  value.resval.rpoint[0] = point.x;
  value.resval.rpoint[1] = point.y;
  value.resval.rpoint[2] = point.z;
  acedSetVar(u"LASTPOINT", &value);
}

}  // namespace kvs::standin::host
