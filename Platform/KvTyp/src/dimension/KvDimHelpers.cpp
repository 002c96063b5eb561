// The platform's angular dimension help (the rule is written in the header).
#include <KvTyp/KvTypDimHelpers.h>

#include <GeoCore/GeCurveIntersect.h>
#include <GeoCore/GeUnknownPoint.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <cmath>
#include <string>

namespace {

// Finds the radius and the sector (0 to 3) of an angular dimension from its two legs and its
// position. The points are projected into the plane of the normal, the legs are crossed as endless
// lines, and the position is expressed in the two leg directions, whose signs choose the sector. A
// false return leaves radius and arcSector as they came in.
std::string PointText(const KvGePoint3d& p) {
  using kvs::testing::num;
  return "(" + num(p.x) + "," + num(p.y) + "," + num(p.z) + ")";
}

}  // namespace

bool kvDimHlp_getAngularDimData(const KvGeVector3d& normal, const KvGePoint3d& dimPos, const KvGePoint3d& p1,
                                const KvGePoint3d& p2, const KvGePoint3d& p3, const KvGePoint3d& p4, double& radius,
                                std::int32_t& arcSector) {
  kvs::testing::record("kvtyp.dimhlp", "getAngularDimData",
                       "n=" + PointText(KvGePoint3d::kOrigin + normal) + " pos=" + PointText(dimPos) +
                           " legs=" + PointText(p1) + "-" + PointText(p2) + "," + PointText(p3) + "-" +
                           PointText(p4) + " r=" + kvs::testing::num(radius));
  if (kvs::testing::faults().check("kvtyp.dimhlp.angularData")) return false;
  if (kvs::standin::GeIsPointUnknown(dimPos)) return false;
  const double normalLength = normal.length();
  // Written as a negated test so that a NaN length is refused along with zero.
  if (!(normalLength > 0.0) || !std::isfinite(normalLength)) return false;
  const KvGeVector3d n = normal / normalLength;
  // Legs and position projected into the plane through p1.
  const auto flat = [&](const KvGePoint3d& p) { return p - n * (p - p1).dotProduct(n); };
  const KvGePoint3d s1 = flat(p1), e1 = flat(p2), s2 = flat(p3), e2 = flat(p4), pos = flat(dimPos);
  const KvGeVector3d d1 = e1 - s1, d2 = e2 - s2;
  if (d1.isZeroLength() || d2.isZeroLength()) return false;

  // Legs without a crossing use the midpoint of their start points as centre, and sector 0.
  KvGePoint3d centre = s1 + (s2 - s1) * 0.5;
  bool crossing = false;
  double s = 0.0, t = 0.0;
  if (kvs::standin::GeLineLineParams(s1, d1, s2, d2, KvGeContext::gTol, s, t)) {
    centre = s1 + d1 * s;
    crossing = true;
  }
  const double previousRadius = radius;
  std::int32_t sector = 0;
  if (crossing) {
    // position - centre = a·d1 + b·d2, solved in the plane with the normal.
    const KvGeVector3d w = pos - centre;
    // With legs along x and y, normal z, centre at the origin and position (-2,3,0), det is 1, a
    // is -2 and b is 3: sector 1. A reversed normal flips both numerator and det, so the sector
    // stays.
    const double det = d1.crossProduct(d2).dotProduct(n);
    const double a = w.crossProduct(d2).dotProduct(n) / det;
    const double b = d1.crossProduct(w).dotProduct(n) / det;
    if (a >= 0.0)
      sector = b >= 0.0 ? 0 : 3;
    else
      sector = b >= 0.0 ? 1 : 2;
  }
  // A positive radius passed in wins; otherwise it is measured from the centre to the projected
  // position.
  radius = previousRadius > 0.0 ? previousRadius : centre.distanceTo(pos);
  arcSector = sector;
  return true;
}
