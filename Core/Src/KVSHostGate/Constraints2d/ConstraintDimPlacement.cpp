// The placement of new constraint dimensions. The work is done in the plane's own frame (the inverse of
// the placement matrix; Z is the plane's normal) with the platform's geometry, and mapped back.
#include "Constraints2d/ConstraintDimPlacement.h"

#include "GateUtils/HostAnswers.h"

#include <Host/AcDbSymbolTables.h>
#include <KvGeL/KvGeIntersect.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Computes where the lines, arcs and text of a new constraint dimension go and writes them to the
// dimension. World points are mostly taken into the plane through Frame, worked on there with Z as
// the normal, and mapped back just before the host setters are called; the aligned placement stays
// in world coordinates. Every placement gets its normal and text rotation from
// dimNormalAndTextRotation and answers through PlacementAnswer, so one refused value refuses the
// whole placement. The caller must then discard the dimension, because values already written stay
// in it. firstDimStyleId stands apart and finds a fallback style.
constexpr double kPi = 3.141592653589793;
// Where the placement's errors are reported from.
constexpr const char* kLogFile = "Core\\Src\\KVSHostGate\\Constraints2d";

// The working tolerance of colinearity, intersections and on-curve tests.
KvGeTol WorkTol() {
  KvGeTol tol;
  // The point tolerance is a distance in drawing units. The vector tolerance compares directions,
  // and for unit vectors 1e-5 is about 1e-5 radians.
  tol.setEqualPoint(1e-5);
  tol.setEqualVector(1e-5);
  return tol;
}

// Holds both directions of the plane mapping, so the inverse is computed once for a placement.
// local and world transform copies, which leaves their arguments unchanged.
struct Frame {
  KvGeMatrix3d toWorld;
  KvGeMatrix3d toPlane;
  explicit Frame(const AcGeMatrix3d& matrix) : toWorld(ac2kv(matrix)), toPlane(ac2kv(matrix).inverse()) {}
  KvGePoint3d local(const AcGePoint3d& point) const { return KvGePoint3d(ac2kv(point)).transformBy(toPlane); }
  AcGePoint3d world(const KvGePoint3d& point) const { return kv2ac(KvGePoint3d(point).transformBy(toWorld)); }
};

KvGePoint3d Midpoint(const KvGePoint3d& a, const KvGePoint3d& b) { return a + (b - a) * 0.5; }

// The foot of the perpendicular from the point on the line through base along direction.
KvGePoint3d Foot(const KvGePoint3d& point, const KvGePoint3d& base, const KvGeVector3d& direction) {
  const double squared = direction.lengthSqrd();
  // A zero direction has no line to project on, and the division below would be by zero. Written
  // as a negation, the test also catches NaN.
  if (!(squared > 0.0)) return base;
  // For base (0,0), direction (4,0) and point (1,3) the dot product is 4 and the squared length
  // 16, so the foot lies a quarter along, at (1,0).
  return base + direction * ((point - base).dotProduct(direction) / squared);
}

// The angle of a vector of the plane from the X axis about Z, in [0, 2pi).
double PlaneAngle(const KvGeVector3d& v) { return kvs::standin::GeAngleTo(KvGeVector3d::kXAxis, v, KvGeVector3d::kZAxis); }

// The arc meets the segment (within the working tolerance).
bool ArcMeetsSegment(const KvGeCircArc3d& arc, const KvGeLineSeg3d& segment, const KvGeTol& tol) {
  int count = 0;
  KvGePoint3d first, second;
  // The arc is cut with the endless line through the segment, so a hit can lie beyond the
  // segment's ends; the return below keeps only hits on the segment itself.
  if (!kvgeIntersectWith(arc, KvGeLine3d(segment.startPoint(), segment.direction()), count, first, second, tol))
    return false;
  // The second point is read only when two hits were reported, since it is not a result otherwise.
  return kvgeIsOn(segment, first, tol) || (count > 1 && kvgeIsOn(segment, second, tol));
}

// The answer of a placement's run of host writes to a new dimension: eOk when the host took every
// value, else the placement's refusal (reported). Every write of the run is made even after a refusal;
// the caller drops a dimension whose placement is refused, so they need no undoing.
Acad::ErrorStatus PlacementAnswer(bool taken, Acad::ErrorStatus refused) {
  if (taken) return Acad::eOk;
  LOGERR(E_FAIL);
  return refused;
}

// Writes a rotated dimension between the two extension-line origins, its dimension line and text at
// the point, its rotation the angle in the plane added to the text rotation.
Acad::ErrorStatus PlaceRotated(AcDbRotatedDimension& dim, const AcGeMatrix3d& matrix,
                               const AcGePoint3d& xLine1, const AcGePoint3d& xLine2,
                               const AcGePoint3d& dimLine, double angle) {
  AcGeVector3d normal;
  double a = 0.0;
  dimNormalAndTextRotation(matrix, normal, a);
  // The braced list evaluates the setters from left to right before AllTaken sees their answers,
  // so a refusal does not stop the later writes.
  return PlacementAnswer(
      AllTaken({dim.setNormal(normal), dim.setXLine1Point(xLine1), dim.setXLine2Point(xLine2),
                dim.setDimLinePoint(dimLine), dim.setTextPosition(dimLine), dim.setTextRotation(a),
                dim.setRotation(a + angle)}),
      kDimPlacementRefused);
}

}  // namespace

void dimNormalAndTextRotation(const AcGeMatrix3d& matrix, AcGeVector3d& normal, double& textRotation) {
  const KvGeMatrix3d toWorld = ac2kv(matrix);
  // The axes are normalised because the matrix may carry a scale.
  const KvGeVector3d n = KvGeVector3d(toWorld * KvGeVector3d::kZAxis).normal();
  const KvGeVector3d xAxis = KvGeVector3d(toWorld * KvGeVector3d::kXAxis).normal();
  const KvGeMatrix3d ecs = kvs::standin::GePlaneToWorld(n);
  const KvGeVector3d ecsX = KvGeVector3d(ecs * KvGeVector3d::kXAxis).normal();
  normal = kv2ac(n);
  // The text rotation is the angle about the normal from the X axis of the normal's own coordinate
  // system to the plane's X axis. If the plane's X is turned 30 degrees from that axis, the result
  // is pi/6.
  textRotation = kvs::standin::GeAngleTo(ecsX, xAxis, n);
}

Acad::ErrorStatus placeAlignedDim(AcDbAlignedDimension* pDim, const AcGeMatrix3d& matrix, const AcGePoint3d& pt1,
                                  const AcGePoint3d& pt2) {
  if (!pDim) return kDimPlacementRefused;
  const KvGeVector3d n = KvGeVector3d(ac2kv(matrix) * KvGeVector3d::kZAxis).normal();
  const KvGeVector3d d = ac2kv(pt2) - ac2kv(pt1);
  const double offset = 0.1 * d.length();
  // The dimension line is set off to the right of the way from pt1 to pt2, by a tenth of the
  // length. For (0,0) and (10,0) with normal Z, d cross n points to (0,-1), the offset is 1 and
  // the point is (5,-1).
  const KvGePoint3d dimLine = Midpoint(ac2kv(pt1), ac2kv(pt2)) + d.crossProduct(n).normal() * offset;
  AcGeVector3d normal;
  double textRotation = 0.0;
  dimNormalAndTextRotation(matrix, normal, textRotation);
  return PlacementAnswer(AllTaken({pDim->setNormal(normal), pDim->setTextRotation(textRotation),
                                   pDim->setDimLinePoint(kv2ac(dimLine)), pDim->setXLine1Point(pt1),
                                   pDim->setXLine2Point(pt2), pDim->setTextPosition(kv2ac(dimLine))}),
                         kDimPlacementRefused);
}

Acad::ErrorStatus placeFixedRotatedDim(AcDbRotatedDimension* pDim, const AcGeMatrix3d& matrix, const AcGePoint3d& pt1,
                                       const AcGePoint3d& pt2, const AcGeVector3d& direction) {
  if (!pDim) return kDimPlacementRefused;
  const Frame frame(matrix);
  const KvGePoint3d l1 = frame.local(pt1), l2 = frame.local(pt2);
  // Only the four axis directions occur.
  double c = 0.0;
  // Y is tested first, with a tolerance for rounding. Direction (0,-1) gives 3pi/2 and (-1,0)
  // gives pi; a zero vector also falls through to pi.
  if (std::fabs(direction.y) >= 1e-10)
    c = direction.y > 0 ? kPi / 2 : 3 * kPi / 2;
  else
    c = direction.x > 0 ? 0.0 : kPi;
  // The unit vector a quarter turn counterclockwise from the measured direction, along which the
  // dimension line is moved away.
  const KvGeVector3d w(std::cos(c + kPi / 2), std::sin(c + kPi / 2), 0.0);
  const KvGeVector3d d = l2 - l1;
  // Half the extent across the direction reaches the level of the farther point, and a tenth of
  // the distance goes beyond it. For (0,0), (10,4) and direction X, f is 1.077 + 2 = 3.077, so the
  // line passes through (5, 5.077), above both points.
  const double f = 0.1 * d.length() + 0.5 * std::fabs(d.dotProduct(w));
  const KvGePoint3d dimLine = Midpoint(l1, l2) + w * f;
  return PlaceRotated(*pDim, matrix, frame.world(l1), frame.world(l2), frame.world(dimLine), c);
}

Acad::ErrorStatus placeRotatedDim(AcDbRotatedDimension* pDim, const AcGeMatrix3d& matrix, const AcGePoint3d& p,
                                  const AcGePoint3d& q, const AcGePoint3d& r, const AcGePoint3d& s) {
  if (!pDim) return kDimPlacementRefused;
  const Frame frame(matrix);
  const KvGePoint3d lp = frame.local(p), lq = frame.local(q), lr = frame.local(r), ls = frame.local(s);
  const KvGeVector3d u1 = lq - lp, u2 = ls - lr;
  const bool fPt1 = u1.length() < 1e-10, fPt2 = u2.length() < 1e-10;
  // Two points give no segment to take the direction from.
  if (fPt1 && fPt2) {
    ReportError(E_INVALIDARG, u"RETERRIF3 marco, expr: fPt1 && fPt2 ", kLogFile, 547);
    return kDimPlacementRefused;
  }
  // The first segment sets the direction; the second one does so only when the first item is a
  // point.
  const KvGeVector3d dir = (fPt1 ? u2 : u1).normal();
  // The dimension measures across the segments, so its rotation is the segment direction turned by
  // 90 degrees.
  const KvGeVector3d w(-dir.y, dir.x, 0.0);
  const double f = PlaneAngle(w);

  KvGePoint3d g, h;
  if (fPt1) {
    g = lp;
    h = Foot(g, lr, u2);
  } else if (fPt2) {
    h = lr;
    g = Foot(h, lp, u1);
  } else {
    // Both feet are dropped from one shared point, so for parallel segments the line g-h is
    // perpendicular to them. Segments (0,0)-(10,0) and (0,4)-(6,4) have midpoints (5,0) and (3,4),
    // so o is (4,2), g is (4,0) and h is (4,4).
    const KvGePoint3d o = Midpoint(Midpoint(lp, lq), Midpoint(lr, ls));
    g = Foot(o, lp, u1);
    h = Foot(o, lr, u2);
  }
  KvGePoint3d m = Midpoint(g, h);
  const double len = 0.1 * std::max(u1.length(), u2.length());
  // These are the ends of the segment that gave dir, so minus dir leads towards e1 and plus dir
  // towards e2.
  const KvGePoint3d e1 = fPt1 ? lr : lp, e2 = fPt1 ? ls : lq;
  // The dimension line slides a tenth of the longer segment towards the nearer end. In the example
  // above m is (4,2), e1 (0,0) is nearer than e2 (10,0), and m moves by 1 to (3,2). At equal
  // distances it moves towards e2.
  const double offset = m.distanceTo(e1) < m.distanceTo(e2) ? -len : len;
  m = m + dir * offset;

  // A foot off its segment moves to the segment's nearer end.
  const KvGeTol tol = WorkTol();
  // This runs after m is fixed, so moving a foot changes where an extension line starts but not
  // where the dimension line lies.
  const auto onSegment = [&](KvGePoint3d& foot, const KvGePoint3d& start, const KvGePoint3d& end) {
    if (kvgeIsOn(KvGeLineSeg3d(start, end), foot, tol)) return;
    foot = foot.distanceTo(start) <= foot.distanceTo(end) ? start : end;
  };
  if (!fPt1) onSegment(g, lp, lq);
  if (!fPt2) onSegment(h, lr, ls);

  return PlaceRotated(*pDim, matrix, frame.world(g), frame.world(h), frame.world(m), f);
}

Acad::ErrorStatus placeRadialOrDiametricDim(AcDbDimension* pDim, const AcGeMatrix3d& matrix, const AcGeCircArc3d& arc) {
  auto* radial = AcDbRadialDimension::cast(pDim);
  auto* diametric = AcDbDiametricDimension::cast(pDim);
  // The casts double as the kind test; a dimension of any other class is refused before anything
  // is written to it.
  if (!radial && !diametric) return kDimPlacementRefused;
  const Frame frame(matrix);
  KvGeCircArc3d local(ac2kv(arc.center()), ac2kv(arc.normal()), ac2kv(arc.refVec()), arc.radius(), arc.startAng(),
                      arc.endAng());
  local.transformBy(frame.toPlane);
  const KvGeVector3d l_vn = local.normal();
  // The arc should lie in the plane, facing either way, hence the inner fabs. A tilted arc is only
  // reported, and the placement goes on.
  if (std::fabs(std::fabs(l_vn.z) - 1) > 1e-10)
    ReportError(E_FAIL, u"LOGERRIF marco, expr:! EQU(fabs(l_vn.z), 1, 1e-10) ", kLogFile, 140);

  const KvGeTol tol = WorkTol();
  const KvGePoint3d center = local.center();
  const double radius = local.radius();
  KvGePoint3d chord;
  bool met = false;
  // The diagonals are tried in this order and the first one that meets the arc wins. With angles
  // counted from the plane's X axis, an arc from 100 to 200 degrees is missed at 45 and hit at
  // 135.
  for (double angle : {kPi / 4, 3 * kPi / 4, 5 * kPi / 4, 7 * kPi / 4}) {
    int count = 0;
    KvGePoint3d first, second;
    if (kvgeIntersectWith(local, KvGeRay3d(center, KvGeVector3d(std::cos(angle), std::sin(angle), 0.0)), count, first,
                          second, tol)) {
      chord = first;
      met = true;
      break;
    }
  }
  // An arc that lies between two diagonals, say from 50 to 80 degrees, meets none of them; its own
  // middle, here 65 degrees, is used instead.
  if (!met) chord = local.evalPoint((local.startAng() + local.endAng()) / 2);
  const KvGeVector3d u = (chord - center).normal();
  KvGePoint3d opposite = center - (chord - center);
  // The text stands outside the circle on the chord point's side: for radius 10 it is 12 from the
  // centre, and the leader below is 2 long.
  KvGePoint3d text = center + u * (1.2 * radius);
  const double leader = 0.2 * radius;
  // On an arc the point opposite the chord point may be missing. The two points then change
  // places, which makes the far chord point the one on the arc, and the text moves across to stay
  // beyond the chord point.
  if (diametric && !kvgeIsOn(local, opposite, tol)) {
    std::swap(chord, opposite);
    text = center - u * (1.2 * radius);
  }

  AcGeVector3d normal;
  double a = 0.0;
  dimNormalAndTextRotation(matrix, normal, a);
  const Acad::ErrorStatus normalSet = pDim->setNormal(normal);
  const bool kindTaken =
      diametric
          ? AllTaken({diametric->setChordPoint(frame.world(chord)),
                      diametric->setFarChordPoint(frame.world(opposite)), diametric->setLeaderLength(leader),
                      diametric->setExtArcStartAngle(local.startAng()),
                      diametric->setExtArcEndAngle(local.endAng())})
          : AllTaken({radial->setChordPoint(frame.world(chord)), radial->setCenter(frame.world(center)),
                      radial->setLeaderLength(leader), radial->setExtArcStartAngle(local.startAng()),
                      radial->setExtArcEndAngle(local.endAng())});
  // AllTaken stands left of the &&, so the text is written even when one of the kind's own values
  // was refused.
  const bool taken =
      AllTaken({normalSet, pDim->setTextPosition(frame.world(text)), pDim->setTextRotation(a)}) && kindTaken;
  return PlacementAnswer(taken, kDimPlacementRefused);
}

Acad::ErrorStatus placeAngularDim(AcDbDimension* pDim, const AcGeMatrix3d& matrix, int sector, double radius,
                                  const AcGePoint3d& p1, const AcGePoint3d& p2, const AcGePoint3d& p3,
                                  const AcGePoint3d& p4) {
  auto* twoLine = AcDb2LineAngularDimension::cast(pDim);
  auto* threePoint = AcDb3PointAngularDimension::cast(pDim);
  if (!twoLine && !threePoint) return kDimAngularRefused;
  const Frame frame(matrix);
  // Local copies that are swapped and reordered below; the caller's points stay as they are.
  KvGePoint3d s1 = frame.local(p1), e1 = frame.local(p2), s2 = frame.local(p3), e2 = frame.local(p4);
  KvGeVector3d l_vdir1 = e1 - s1;
  if (l_vdir1.isZeroLength()) {
    ReportError(E_FAIL, u"RETERRIF3 marco, expr: l_vdir1.isZeroLength() ", kLogFile, 288);
    return kDimAngularRefused;
  }
  KvGeVector3d l_vdir2 = e2 - s2;
  if (l_vdir2.isZeroLength()) {
    ReportError(E_FAIL, u"RETERRIF3 marco, expr: l_vdir2.isZeroLength() ", kLogFile, 291);
    return kDimAngularRefused;
  }
  l_vdir1.normalize();
  l_vdir2.normalize();

  // Parallel legs (colinear ones among them) meet nowhere or everywhere: the midpoint of their starts.
  const KvGeTol tol = WorkTol();
  const KvGeLine3d l_line1(s1, l_vdir1), l_line2(s2, l_vdir2);
  KvGePoint3d l_dimCenter;
  // Tested before the intersection, because parallel lines have no single crossing and would
  // otherwise end as a refusal.
  if (kvgeIsColinearTo(l_line1, l_line2, tol) || l_vdir1.isParallelTo(l_vdir2, tol)) {
    l_dimCenter = Midpoint(s1, s2);
  } else if (!kvgeIntersectWith(l_line1, l_line2, l_dimCenter, tol)) {
    ReportError(E_FAIL, u"RETERRIF3 marco, expr: !l_line1.intersectWith(l_line2, l_dimCenter, tol) ", kLogFile, 304);
    return kDimAngularRefused;
  }

  // Sets which leg the arc starts from and where it ends; the points are swapped along with the
  // directions so that they stay paired. For legs at 0 and 60 degrees the arc runs from 0 to 60 in
  // case 0, 240 to 0 in case 1, 60 to 0 in case 2 and 0 to 240 in case 3.
  switch (sector) {
    case 0:
      break;
    case 1:
      l_vdir2.negate();
      std::swap(l_vdir1, l_vdir2);
      std::swap(s1, s2);
      std::swap(e1, e2);
      break;
    case 2:
      std::swap(l_vdir1, l_vdir2);
      std::swap(s1, s2);
      std::swap(e1, e2);
      break;
    case 3:
      l_vdir2.negate();
      break;
    default:
      return kDimAngularRefused;
  }

  double o = kvs::standin::GeAngleTo(l_vdir1, l_vdir2, KvGeVector3d::kZAxis);
  // A two-line dimension does not span more than a half turn, so the second direction is reversed.
  // Legs at 60 and 0 degrees give 300, which becomes 120 with the second direction at 180. A
  // three-point dimension keeps the large angle.
  if (twoLine && o > kPi) {
    l_vdir2.negate();
    o -= kPi;
  }
  KvGeCircArc3d arc(l_dimCenter, KvGeVector3d::kZAxis, l_vdir1, radius, 0.0, o);
  const KvGeLineSeg3d seg1(s1, e1), seg2(s2, e2);
  // When the arc touches neither segment and the first leg starts behind the centre, the arc is
  // moved to the opposite side. Both directions are negated, so the angle between them, o, stays
  // valid.
  if (!ArcMeetsSegment(arc, seg1, tol) && !ArcMeetsSegment(arc, seg2, tol) &&
      (s1 - l_dimCenter).dotProduct(l_vdir1) < 0) {
    l_vdir1.negate();
    l_vdir2.negate();
    arc = KvGeCircArc3d(l_dimCenter, KvGeVector3d::kZAxis, l_vdir1, radius, 0.0, o);
  }
  // Each segment's end is the endpoint nearer the arc's end on its side.
  const auto orderEnds = [&](KvGePoint3d& start, KvGePoint3d& end, const KvGeVector3d& direction) {
    const KvGePoint3d mark = l_dimCenter + direction * radius;
    // A segment that already contains the arc's end keeps its order. Otherwise, with the arc's end
    // at 10 along the leg, a start at 5 and an end at 2 are swapped, so the end becomes the point
    // at 5.
    if (kvgeIsOn(KvGeLineSeg3d(start, end), mark, tol)) return;
    if (start.distanceTo(mark) < end.distanceTo(mark)) std::swap(start, end);
  };
  orderEnds(s1, e1, l_vdir1);
  orderEnds(s2, e2, l_vdir2);
  // The middle of the arc serves both as the arc point and as the text position.
  const KvGePoint3d arcPoint = arc.evalPoint((arc.startAng() + arc.endAng()) / 2);

  AcGeVector3d normal;
  double a = 0.0;
  dimNormalAndTextRotation(matrix, normal, a);
  const Acad::ErrorStatus normalSet = pDim->setNormal(normal);
  // The two-line kind takes a start and an end for both legs, while the three-point kind takes one
  // centre and a point on each leg.
  const bool kindTaken =
      twoLine ? AllTaken({twoLine->setXLine1Start(frame.world(s1)), twoLine->setXLine1End(frame.world(e1)),
                          twoLine->setXLine2Start(frame.world(s2)), twoLine->setXLine2End(frame.world(e2)),
                          twoLine->setArcPoint(frame.world(arcPoint))})
              : AllTaken({threePoint->setCenterPoint(frame.world(s1)),
                          threePoint->setXLine1Point(frame.world(e1)),
                          threePoint->setXLine2Point(frame.world(e2)),
                          threePoint->setArcPoint(frame.world(arcPoint))});
  const bool taken =
      AllTaken({normalSet, pDim->setTextPosition(frame.world(arcPoint)), pDim->setTextRotation(a)}) &&
      kindTaken;
  return PlacementAnswer(taken, kDimAngularRefused);
}

AcDbObjectId firstDimStyleId(AcDbDatabase* pDb) {
  // A missing database, an unreadable table and an empty table give the same answer, the null id.
  if (!pDb) return AcDbObjectId();
  AcDbDimStyleTable* pTable = nullptr;
  if (pDb->getDimStyleTable(pTable, AcDb::kForRead) != Acad::eOk || !pTable) return AcDbObjectId();
  AcDbSymbolTableIterator* raw = nullptr;
  const Acad::ErrorStatus es = pTable->newIterator(raw, true, true);
  // Closed before the iterator's status is looked at, so the table is released on success and
  // failure alike.
  pTable->close();
  // The caller of newIterator has to delete the iterator, and the unique_ptr does so on return.
  std::unique_ptr<AcDbSymbolTableIterator> iterator(raw);
  AcDbObjectId id;
  if (es == Acad::eOk && iterator && !iterator->done()) iterator->getRecordId(id);
  return id;
}
