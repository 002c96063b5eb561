// The sector of an angle between two lines that a dimension position selects.
#include "Constraints2d/C2dConstrMan.h"
#include "Constraints2d/ConstraintDimCreation.h"

#include <GeoCore/GePlaneMatrix.h>
#include <Host/AcGeCurveQueries.h>
#include <KvGeL/KvGePointUnknown.h>
#include <KvsHostBridge.h>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

int C2dConstrMan::_s_util_calcAngularSector(const OpenedObjPtr<AcDbAssoc2dConstraintGroup>& pCG2d, const Pt& start1,
                                            const Pt& end1, const Pt& start2, const Pt& end2, const Pt& dimPos,
                                            double& angle, double& radius) {
  angle = Kvs2dConstraintInfo::kParamUnset;
  radius = Kvs2dConstraintInfo::kParamUnset;
  if (isPointUnknown(dimPos)) return 0;

  // Everything in the group's plane.
  const AcGeMatrix3d toPlane = _s_util_getGroupPlaneInverse(pCG2d);
  const AcGePoint3d s1 = toPlane * kv2ac(start1), e1 = toPlane * kv2ac(end1);
  const AcGePoint3d s2 = toPlane * kv2ac(start2), e2 = toPlane * kv2ac(end2);
  const AcGePoint3d pos = toPlane * kv2ac(dimPos);
  AcGeVector3d d1 = e1 - s1, d2 = e2 - s2;
  if (d1.isZeroLength() || d2.isZeroLength()) return 0;
  d1.normalize();
  d2.normalize();

  AcGeTol tol;
  tol.setEqualPoint(1e-5);
  tol.setEqualVector(1e-5);
  AcGePoint3d center;
  if (!acgeIntersectWith(AcGeLine3d(s1, d1), AcGeLine3d(s2, d2), center, tol)) return 0;
  radius = center.distanceTo(pos);

  const AcGeVector3d n = d1.crossProduct(d2);
  if (n.isZeroLength()) return 0;
  // The position in the oblique frame of the first direction and the second (turned to the left of the
  // first); s tells on which side of the two lines the position lies, taken through the centre.
  AcGeVector3d e2Axis = d2;
  if (n.z < 0.0) e2Axis.negate();
  const AcGeMatrix3d toFrame = AcGeMatrix3d().setCoordSystem(center, d1, e2Axis, AcGeVector3d::kZAxis).inverse();
  const AcGePoint3d local = toFrame * pos;
  const double s = local.x < 0.0 ? -local.y : local.y;

  int sector = 0;
  double radians = 0.0;
  using kvs::standin::GeAngleTo;
  if (n.z > 0.0) {
    if (s > 0.0) {
      sector = 0;
      radians = GeAngleTo(d1, d2, AcGeVector3d::kZAxis);
    } else {
      sector = 1;
      radians = GeAngleTo(d1, -d2, -AcGeVector3d::kZAxis);
    }
  } else if (s > 0.0) {
    sector = 3;
    radians = GeAngleTo(d1, -d2, AcGeVector3d::kZAxis);
  } else {
    sector = 2;
    radians = GeAngleTo(d1, d2, -AcGeVector3d::kZAxis);
  }
  angle = radians * kDegreesPerRadian;
  return sector;
}
