// The two-line angular dimension's centre and points, free of host objects.
//
// Implementation notes: the two lines meet where their closest points coincide within the platform's
// point tolerance; parallel, skew or degenerate lines do not meet and the first line's start stands in
// for the centre. The arc point decides which half of each line the dimension measures: a line whose
// direction points away from the arc point is reversed, and the two directions are exchanged so that
// the first turns towards the second counter-clockwise about the dimension's normal.
#include "Dimensions/KvDbDimensionExchange.h"

#include <utility>

namespace kvdim {

namespace {

// Where the lines through p1 along d1 and through p2 along d2 meet; nothing when they do not.
std::optional<KvGePoint3d> Intersection(const KvGePoint3d& p1, const KvGeVector3d& d1, const KvGePoint3d& p2,
                                        const KvGeVector3d& d2) {
  if (d1.isZeroLength() || d2.isZeroLength() || d1.isParallelTo(d2)) return std::nullopt;
  const KvGeVector3d w = p1 - p2;
  const double a = d1.dotProduct(d1), b = d1.dotProduct(d2), c = d2.dotProduct(d2);
  const double d = d1.dotProduct(w), e = d2.dotProduct(w);
  const double den = a * c - b * b;
  if (den == 0.0) return std::nullopt;
  const KvGePoint3d onFirst = p1 + d1 * ((b * e - c * d) / den);
  const KvGePoint3d onSecond = p2 + d2 * ((a * e - b * d) / den);
  if (!onFirst.isEqualTo(onSecond)) return std::nullopt;
  return onFirst;
}

// The coordinates of v along d1 and d2 in the frame (d1, d2, n); the plain projections when the frame
// is degenerate.
std::pair<double, double> InFrame(const KvGeVector3d& v, const KvGeVector3d& d1, const KvGeVector3d& d2,
                                  const KvGeVector3d& n) {
  const double det = d1.dotProduct(d2.crossProduct(n));
  if (det == 0.0) return {v.dotProduct(d1), v.dotProduct(d2)};
  return {v.dotProduct(d2.crossProduct(n)) / det, d1.dotProduct(v.crossProduct(n)) / det};
}

}  // namespace

TwoLineAngularOut ComputeTwoLineAngular(const TwoLineAngularIn& in) {
  TwoLineAngularOut out;
  out.dimLinePoint = in.arcPoint;
  if (in.constraintDriven) {
    out.first = in.e1;
    out.second = in.e2;
    out.centre = in.s1;
    out.secondLineStart = in.s2;
    return out;
  }
  KvGeVector3d d1 = in.e1 - in.s1;
  KvGeVector3d d2 = in.e2 - in.s2;
  KvGeVector3d n = d1.crossProduct(d2);
  const KvGePoint3d centre = Intersection(in.s1, d1, in.s2, d2).value_or(in.s1);
  const double radius = in.arcPoint.distanceTo(centre);
  d1.normalize();
  d2.normalize();
  n.normalize();
  const auto [x, y] = InFrame(in.arcPoint - centre, d1, d2, n);
  bool reversed = false;
  if (x < 0.0) {
    d1.negate();
    reversed = !reversed;
  }
  if (y < 0.0) {
    d2.negate();
    reversed = !reversed;
  }
  if (reversed != (n.dotProduct(in.normal) < 0.0)) std::swap(d1, d2);
  out.centre = centre;
  out.first = centre + d1 * radius;
  out.second = centre + d2 * radius;
  return out;
}

}  // namespace kvdim
