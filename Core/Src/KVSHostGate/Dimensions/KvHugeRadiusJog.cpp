// The jogged radius dimension's override centre and jog: each kept where the arrowhead and the text
// leave room for it, in the dimension's frame.
#include "Dimensions/KvHugeRadius.h"

#include "Dimensions/KvHugeRadiusFrame.h"

#include <KVSGeometry.h>

#include <cmath>

namespace {

// Tolerance of the pull's distance compares.
constexpr double kPullTolerance = 1e-5;

bool IsFinite(const AcGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// v turned by the text band's angle away from x's side, so the chord point leaves room for the text.
AcGeVector3d ChordDirection(const AcGeVector3d& v, double phi) { return TurnedAboutZ(v, v.x > 0.0 ? -phi : phi); }

}  // namespace

Acad::ErrorStatus KvHugeRadius::setOverrideCenter(const AcGePoint3d& point) {
  assertWriteEnabled();
  if (!IsFinite(point)) return Acad::eInvalidInput;
  if (point.isEqualTo(m_overrideCenter)) return Acad::eOk;
  KvHugeRadiusFrame frame;
  if (!BuildHugeRadiusFrame(*this, frame)) return Acad::eInvalidInput;
  const AcGePoint3d& C = frame.center;
  const AcGePoint3d P = InHugeRadiusPlane(frame, point);
  double c = P.distanceTo(C);
  const double scale = dimscale(), arrow = dimasz(), gap = dimgap(), height = dimtxt();
  if (c < arrow * scale) return Acad::eOk;

  const double o = frame.chord.distanceTo(C);
  const double m = frame.jog.distanceTo(C);
  // The half band the text needs beside the line: a point inside it has no direction to turn by.
  const double e = (std::fabs(gap) + height * 0.5) * scale;
  if (!(std::fabs(e) < c)) return Acad::eOk;
  double phi = std::asin(e / c);
  const AcGeVector3d v = (P - C) / c;
  AcGeVector3d k = ChordDirection(v, phi);
  const double t = ScratchTextWidth();

  // Pulled between the text's reach and twice the radius.
  const double G = std::fabs((o - ((arrow + gap) * 2.0 * scale + t)) / std::cos(phi));
  double distance = c;
  if (IsGreaterTol(c, G, kPullTolerance) && IsLessOrEqualTol(c, o, kPullTolerance))
    distance = G;
  else if (IsGreaterTol(c, o, kPullTolerance) && IsLessTol(c, 2.0 * o - G, kPullTolerance))
    distance = 2.0 * o - G;
  else if (IsGreaterTol(c, 2.0 * o, kPullTolerance))
    distance = 2.0 * o;
  if (distance != c) {
    double ratio = distance > 0.0 ? e / distance : (e != 0.0 ? 1.0 : 0.0);
    if (ratio > 1.0) ratio = 1.0;
    if (ratio < -1.0) ratio = -1.0;
    phi = std::fabs(std::asin(ratio));
    k = ChordDirection(v, phi);
    c = distance;
  }
  const AcGePoint3d B = C + v * c;
  const AcGePoint3d A = C + k * o;
  const AcGeVector3d p = JogSideDirection(A, C, B);

  // The jog between the arrowhead and the text, or the override centre.
  const double reach = (arrow + gap) * scale;
  const double L = reach + (o > c ? c * std::cos(phi) : t + o);
  const double U = (o > c ? o - t : c * std::cos(phi)) - reach;
  double jog = m;
  if (jog < L)
    jog = L;
  else if (U < jog)
    jog = U;
  const AcGePoint3d J = C + k * jog + p * 0.5 * (gap * scale + height * scale * 0.5);

  const AcGePoint3d worldB = AcGePoint3d(B).transformBy(frame.toWorld);
  const AcGePoint3d worldJ = AcGePoint3d(J).transformBy(frame.toWorld);
  const AcGePoint3d worldA = AcGePoint3d(A).transformBy(frame.toWorld);
  if (!IsFinite(worldB) || !IsFinite(worldJ) || !IsFinite(worldA)) return Acad::eInvalidInput;
  if (const Acad::ErrorStatus status = setChordPoint(worldA); status != Acad::eOk) return status;
  m_overrideCenter = worldB;
  m_jogPoint = worldJ;
  KvHugeRadiusLayout layout;
  LayOut(layout);  // the text placed again for the new geometry
  recordGraphicsModified();
  return Acad::eOk;
}

Acad::ErrorStatus KvHugeRadius::setJogPoint(const AcGePoint3d& point) {
  assertWriteEnabled();
  if (!IsFinite(point)) return Acad::eInvalidInput;
  KvHugeRadiusLayout layout;
  if (!LayOut(layout)) return Acad::eInvalidInput;
  const KvHugeRadiusFrame& frame = layout.frame;
  const AcGePoint3d &C = frame.center, &A = frame.chord, &B = frame.overrideCenter;
  const AcGePoint3d P = InHugeRadiusPlane(frame, point);
  const AcGeVector3d& u = layout.radial;
  const AcGeVector3d p = JogSideDirection(A, C, B);
  // Where the jog line through the point crosses the radial line.
  AcGePoint3d X = P;
  IntersectInPlane(P, layout.jogDirection, A, u, X);

  const double scale = dimscale();
  const double e = X.distanceTo(C), f = A.distanceTo(C), g = B.distanceTo(C);
  const double t = ScratchTextWidth();
  const double h = (dimasz() + dimgap()) * scale;
  const double D = h + (f > g ? g : t + f);
  const double U = f > g ? f - t - h : g - h;
  double distance = e;
  if (distance < D)
    distance = D;
  else if (U < distance)
    distance = U;
  const AcGePoint3d J = C + u * distance + p * 0.5 * (dimgap() * scale + dimtxt() * scale * 0.5);
  const AcGePoint3d worldJ = AcGePoint3d(J).transformBy(frame.toWorld);
  if (!IsFinite(worldJ)) return Acad::eInvalidInput;
  m_jogPoint = worldJ;
  LayOut(layout);  // the text placed again at the new anchor
  recordGraphicsModified();
  return Acad::eOk;
}

Acad::ErrorStatus KvHugeRadius::placeOverrideCenter(const AcGePoint3d& point) {
  if (Acad::ErrorStatus status = setOverrideCenter(point); status != Acad::eOk) return status;
  const AcGePoint3d center = overrideCenter();
  return setJogPoint(center + (chordPoint() - center) * kJogShare);
}
