// The jogged radius, diameter and three-point angular computations of the write to the host, free of
// host objects.
#include "Dimensions/KvDbDimensionExchange.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvdim {

namespace {

constexpr double kTol = 1e-4;  // points and vectors

// v turned about the unit axis by the angle (right hand).
KvGeVector3d Rotated(const KvGeVector3d& v, const KvGeVector3d& axis, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + axis.crossProduct(v) * s + axis * (axis.dotProduct(v) * (1.0 - c));
}

// Whether the point lies on the line through a and b (a point when they coincide).
bool OnLine(const KvGePoint3d& point, const KvGePoint3d& a, const KvGePoint3d& b) {
  const KvGeVector3d along = b - a;
  const double length = along.length();
  if (length <= kTol) return point.distanceTo(a) <= kTol;
  const KvGeVector3d unit = along / length;
  const KvGePoint3d foot = a + unit * unit.dotProduct(point - a);
  return point.distanceTo(foot) <= kTol;
}

// The anticlockwise angle about the normal from a to b, in [0, 2 pi).
double AngleAbout(const KvGeVector3d& a, const KvGeVector3d& b, const KvGeVector3d& normal) {
  double angle = std::atan2(a.crossProduct(b).dotProduct(normal), a.dotProduct(b));
  if (angle < 0.0) angle += 2.0 * std::numbers::pi;
  return angle;
}

bool IsOpenArrowKind(std::int32_t kind) {
  return kind == 0 || kind == 2 || kind == 12 || kind == 14;
}

}  // namespace

JoggedRadiusOut ComputeJoggedRadius(const JoggedRadiusIn& in) {
  JoggedRadiusOut out{in.centre, in.chordPoint, in.jogPoint, in.overrideCentre};
  KvGePoint3d& s = out.centre;
  double radius = 0.0;
  if (in.circle) {
    s = in.circle->centre;
    radius = in.circle->radius;
  } else {
    radius = s.distanceTo(in.chordPoint);
    // Without a measured circle the points stand unless the jog point lies on the chord line.
    if (!OnLine(in.jogPoint, s, in.chordPoint)) return out;
  }
  const KvGeVector3d normal = in.normal.normal();
  const KvGeVector3d side = normal.crossProduct(in.direction);
  const double least = in.scale * (in.textHeight * 0.5 + std::fabs(in.gap));
  KvGeVector3d v = in.overrideCentre - s;
  double turn = 0.0;
  if (v.length() < least || v.isZeroLength()) {
    // An override centre too near the centre is pushed out; the chord then leaves at a right angle.
    if (v.isZeroLength()) v = side;
    out.overrideCentre = s + v.normal() * least;
    turn = std::numbers::pi / 2;
  } else {
    turn = std::fabs(std::asin(least / v.length()));
  }
  v = v.normal();
  v = Rotated(v, normal, v.dotProduct(side) <= 0.0 ? turn : -turn);
  const double jogDistance = s.distanceTo(in.jogPoint);
  out.chordPoint = s + v * radius;
  out.jogPoint = s + v * jogDistance;
  return out;
}

DiameterOut ComputeDiameter(const DiameterIn& in) {
  DiameterOut out{in.chordPoint, in.farChordPoint, in.textPosition, 0.0};
  KvGePoint3d& s = out.chordPoint;
  KvGePoint3d& t = out.farChordPoint;
  KvGePoint3d& x = out.textPosition;
  KvGePoint3d middle = s + (t - s) * 0.5;
  if (in.circle) {
    const KvGePoint3d c = in.circle->centre;
    const double rho = in.circle->radius;
    middle = c;
    const bool opposite = ((s - c) + (t - c)).length() <= kTol;
    if (!opposite || std::fabs(s.distanceTo(t) / 2.0 - rho) > kTol) {
      // The chord is laid through the circle's centre; the text keeps its offset from the chord point.
      KvGeVector3d u = s - t;
      if (u.isZeroLength()) u = KvGeVector3d(1.0, 0.5, 0.0);
      u = u.normal();
      const KvGeVector3d textOffset = x - s;
      s = c + u * rho;
      t = c - u * rho;
      x = s + textOffset;
    }
  }
  const double halfChord = s.distanceTo(t) / 2.0;
  const double textDistance = x.distanceTo(middle);
  if (halfChord >= textDistance) return out;  // text inside: no leader

  const KvGeVector3d yAxis(0.0, 1.0, 0.0);
  const KvGePoint3d lowered = x - yAxis * (in.scale * (in.textHeight * 0.5 + in.gap));
  KvGeVector3d chord = t - s;
  double leader = s.distanceTo(lowered);
  if (!chord.isZeroLength()) {
    chord = chord.normal();
    // Where the chord line meets the vertical line through the lowered text point.
    const KvGeVector3d w0 = s - lowered;
    const double b = chord.dotProduct(yAxis);
    const double denominator = 1.0 - b * b;
    if (denominator > kTol * kTol) {
      const double d = chord.dotProduct(w0), e = yAxis.dotProduct(w0);
      const double along = (b * e - d) / denominator;
      const double up = (e - b * d) / denominator;
      const KvGePoint3d onChord = s + chord * along;
      const KvGePoint3d onVertical = lowered + yAxis * up;
      if (onChord.distanceTo(onVertical) <= kTol) leader = s.distanceTo(onChord);
    }
  }
  out.leaderLength = std::max(2.0 * in.scale * in.arrowSize, leader);
  return out;
}

bool ThreePointAngularExchanges(const KvGePoint3d& centre, const KvGePoint3d& first,
                                const KvGePoint3d& second, const KvGePoint3d& arcPoint,
                                const KvGeVector3d& normal) {
  const KvGeVector3d n = normal.normal();
  const double alpha = AngleAbout(arcPoint - centre, first - centre, n);
  const double beta = AngleAbout(second - centre, first - centre, n);
  return alpha < beta;
}

std::int32_t ThreePointAngularJust(bool exchanged, std::int32_t firstArrow, std::int32_t secondArrow) {
  if (exchanged) return IsOpenArrowKind(secondArrow) ? 3 : 4;
  return IsOpenArrowKind(firstArrow) ? 4 : 3;
}

}  // namespace kvdim
