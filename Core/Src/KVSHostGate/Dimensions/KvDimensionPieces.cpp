// The pieces of a host dimension, rebuilt from its definition.
//
// Implementation notes: every class works out the meeting point of each extension line with its
// dimension line or arc, in the order of its pieces (piece 0's first), and the dimension line runs from
// piece 0's meeting point to piece 1's, so a length along it counts from piece 0's side. A straight
// dimension line is prolonged by DIMDLE x k at both ends and an extension line by DIMEXE x k past its
// meeting point (k the effective dimension scale).
#include "Dimensions/KvDimensionPieces.h"

#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvDimScale.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <KvsHostBridge.h>

#include <Host/AcDbDimensions.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

using Point = KvGePoint3d;
using Vector = KvGeVector3d;

// The class of the dimension when it is of that kind; null otherwise, also for a class not registered.
template <class T>
const T* As(const AcDbDimension* pDim) {
  AcRxClass* kind = T::desc();
  return kind && pDim->isKindOf(kind) ? static_cast<const T*>(pDim) : nullptr;
}

bool Same(const Point& a, const Point& b) { return a.isEqualTo(b); }

// The unit vector along v; the fallback for a vector of no length.
Vector UnitOr(const Vector& v, const Vector& fallback) {
  return v.isZeroLength() ? fallback : v / v.length();
}

// What every piece of one dimension is built with: the plane (normal and ECS axes) and the two
// prolongations.
struct Frame {
  Vector normal, x, y;
  double extension = 0.0;  // DIMEXE x k past an extension line's meeting point
  double dimLine = 0.0;    // DIMDLE x k at both ends of a straight dimension line

  explicit Frame(const AcDbDimension& dim) {
    AcGeMatrix3d ecs;
    dim.getEcs(ecs);
    Point origin;
    AsKvGe(ecs).getCoordSystem(origin, x, y, normal);
    const double k = KvGetDimScale(&dim);
    extension = dim.dimexe() * k;
    dimLine = dim.dimdle() * k;
  }
  // The in-plane direction at an angle from the ECS x axis.
  Vector direction(double angle) const { return x * std::cos(angle) + y * std::sin(angle); }
  // The in-plane direction turned a quarter counter-clockwise about the normal.
  Vector perp(const Vector& v) const { return normal.crossProduct(v); }
};

// A piece as built, or none.
using Piece = std::optional<KvsEntityGeometry>;

Piece LinePiece(const Point& start, const Point& end) {
  KvGeLineSeg3d segment;
  segment.set(start, end);
  return KvsEntityGeometry(segment);
}

// The extension line from its point to its meeting point, prolonged past it along the way it runs
// (along fallback when the two points coincide).
Piece ExtensionPiece(const Frame& f, const Point& from, const Point& meet, const Vector& fallback) {
  return LinePiece(from, meet + UnitOr(meet - from, fallback) * f.extension);
}

// The straight dimension line from a to b, prolonged at both ends.
Piece DimLinePiece(const Frame& f, const Point& a, const Point& b, const Vector& fallback) {
  const Vector along = UnitOr(b - a, fallback) * f.dimLine;
  return LinePiece(a - along, b + along);
}

// The arc from start through middle to end; none when the three points give no arc.
Piece ArcPiece(const Point& start, const Point& middle, const Point& end) {
  KvGeCircArc3d arc;
  if (!arc.set(start, middle, end)) return std::nullopt;
  return KvsEntityGeometry(arc);
}

// The first point (the smallest t in [0, length]) where from + t·unit meets the circle about centre;
// none when the segment does not reach it.
std::optional<Point> CrossCircle(const Point& from, const Vector& unit, double length, const Point& centre,
                                 double radius) {
  const Vector w = from - centre;
  const double b = w.dotProduct(unit);
  const double discriminant = b * b - (w.lengthSqrd() - radius * radius);
  if (discriminant < 0.0) return std::nullopt;
  const double root = std::sqrt(discriminant);
  const double tol = KvGeContext::gTol.equalPoint();
  for (const double t : {-b - root, -b + root})
    if (t >= -tol && t <= length + tol) return from + unit * std::max(t, 0.0);
  return std::nullopt;
}

// The point where the line through p along d meets the line through q along e, in the dimension's
// plane; none when they are parallel.
std::optional<Point> Meet(const Frame& f, const Point& p, const Vector& d, const Point& q, const Vector& e) {
  const double cross = d.crossProduct(e).dotProduct(f.normal);
  if (std::fabs(cross) <= KvGeContext::gTol.equalVector()) return std::nullopt;
  return p + d * ((q - p).crossProduct(e).dotProduct(f.normal) / cross);
}

Point ClosestOnLine(const Point& through, const Vector& unit, const Point& p) {
  return through + unit * (p - through).dotProduct(unit);
}

// Straight dimensions: the extension lines from their points (piece order) to the dimension line
// through dimLine along the unit direction; slanted along extension when given, else square to it.
Piece Linear(const Frame& f, int piece, const std::array<Point, 2>& points, const Point& dimLine,
             const Vector& direction, const Vector* slant) {
  std::array<Point, 2> meets;
  for (int i = 0; i < 2; ++i) {
    const std::optional<Point> at = slant ? Meet(f, dimLine, direction, points[i], *slant) : std::nullopt;
    meets[i] = at ? *at : ClosestOnLine(dimLine, direction, points[i]);
  }
  if (piece == KVS_DIMPIECE_DIMENSION_LINE) return DimLinePiece(f, meets[0], meets[1], direction);
  return ExtensionPiece(f, points[piece], meets[piece], slant ? *slant : f.perp(direction));
}

Piece Rotated(const Frame& f, int piece, const AcDbRotatedDimension& d) {
  const Vector direction = f.direction(d.rotation());
  const double oblique = d.oblique();
  const Vector slant = direction * std::cos(oblique) + f.perp(direction) * std::sin(oblique);
  return Linear(f, piece, {ac2kv(d.xLine2Point()), ac2kv(d.xLine1Point())}, ac2kv(d.dimLinePoint()), direction,
                oblique != 0.0 ? &slant : nullptr);
}

Piece Aligned(const Frame& f, int piece, const AcDbAlignedDimension& d) {
  const Point x1 = ac2kv(d.xLine1Point()), x2 = ac2kv(d.xLine2Point());
  return Linear(f, piece, {x1, x2}, ac2kv(d.dimLinePoint()), UnitOr(x2 - x1, f.x), nullptr);
}

// The extension lines run from their points along the direction from the centre to the arc point and
// meet a circle of the measured arc's radius through the arc point.
Piece ArcDimension(const Frame& f, int piece, const KvArcDimension& d) {
  const Point centre = ac2kv(d.centerPoint()), arcPoint = ac2kv(d.arcPoint());
  const Vector toArc = arcPoint - centre;
  if (toArc.isZeroLength()) return std::nullopt;
  const double reach = toArc.length(), radius = d.radius();
  const Vector unit = toArc / reach;
  const Point arcCentre = centre + unit * (reach - radius);
  const std::array<Point, 2> points{ac2kv(d.xLine1Point()), ac2kv(d.xLine2Point())};
  std::array<std::optional<Point>, 2> meets;
  for (int i = 0; i < 2; ++i) meets[i] = CrossCircle(points[i], unit, reach, arcCentre, radius);
  if (piece != KVS_DIMPIECE_DIMENSION_LINE)
    return meets[piece] ? ExtensionPiece(f, points[piece], *meets[piece], unit) : std::nullopt;
  if (!meets[0] || !meets[1]) return std::nullopt;
  return ArcPiece(*meets[0], arcPoint, *meets[1]);
}

// The arc about the centre through the arc point. Extension lines run radially when the extension
// directions are 90 degrees or more apart, else along their bisector; the dimension arc always runs
// between the crossings found along the bisector.
Piece ArcLength(const Frame& f, int piece, const AcDbArcDimension& d) {
  const Point centre = ac2kv(d.centerPoint()), arcPoint = ac2kv(d.arcPoint());
  const double radius = (arcPoint - centre).length();
  const std::array<Point, 2> points{ac2kv(d.xLine1Point()), ac2kv(d.xLine2Point())};
  const Vector u1 = points[0] - centre, u2 = points[1] - centre;
  if (u1.isZeroLength() || u2.isZeroLength()) return std::nullopt;
  const std::array<Vector, 2> radial{u1 / u1.length(), u2 / u2.length()};
  const Vector sum = radial[0] + radial[1];
  std::array<std::optional<Point>, 2> crossings;
  if (!sum.isZeroLength())
    for (int i = 0; i < 2; ++i) crossings[i] = CrossCircle(points[i], sum / sum.length(), radius, centre, radius);
  if (piece == KVS_DIMPIECE_DIMENSION_LINE) {
    if (!crossings[0] || !crossings[1]) return std::nullopt;
    return ArcPiece(*crossings[0], arcPoint, *crossings[1]);
  }
  if (radial[0].angleTo(radial[1]) >= std::numbers::pi / 2)
    return ExtensionPiece(f, points[piece], centre + radial[piece] * radius, radial[piece]);
  return crossings[piece] ? ExtensionPiece(f, points[piece], *crossings[piece], sum / sum.length()) : std::nullopt;
}

// The arc about the centre through the arc point; each extension line meets it on the ray from the
// centre through its point.
Piece ThreePointAngular(const Frame& f, int piece, const AcDb3PointAngularDimension& d) {
  const Point centre = ac2kv(d.centerPoint()), arcPoint = ac2kv(d.arcPoint());
  const double radius = (arcPoint - centre).length();
  if (radius <= KvGeContext::gTol.equalPoint()) return std::nullopt;
  const std::array<Point, 2> points{ac2kv(d.xLine2Point()), ac2kv(d.xLine1Point())};
  std::array<std::optional<Point>, 2> meets;
  for (int i = 0; i < 2; ++i) {
    if (Same(points[i], centre)) continue;
    const Vector unit = (points[i] - centre).normal();
    meets[i] = CrossCircle(centre, unit, 1.2 * radius, centre, radius);
  }
  if (piece == KVS_DIMPIECE_DIMENSION_LINE) {
    if (!meets[0] || !meets[1]) return std::nullopt;
    return ArcPiece(*meets[0], arcPoint, *meets[1]);
  }
  if (!meets[piece]) return std::nullopt;
  return ExtensionPiece(f, points[piece], *meets[piece], (points[piece] - centre).normal());
}

// Radial and diametric: piece 0 from the line's start (the centre, or the far chord point) to the
// chord point; the dimension line from the point of that line nearest the text to the chord point.
Piece RadiusLine(const Frame& f, int piece, const Point& from, const Point& chord, const Point& text) {
  if (piece == KVS_DIMPIECE_EXTENSION_1 || Same(from, chord)) return std::nullopt;
  if (piece == KVS_DIMPIECE_EXTENSION_0) return LinePiece(from, chord);
  const Vector unit = (chord - from).normal();
  return DimLinePiece(f, ClosestOnLine(from, unit, text), chord, unit);
}

Piece Build(int piece, const AcDbDimension& dim) {
  const Frame f(dim);
  // The platform's own classes first: each derives from a host class whose rule it must not take.
  if (As<KvOffsetDimension>(&dim) || As<KvHugeRadius>(&dim)) return std::nullopt;
  if (const auto* d = As<KvArcDimension>(&dim)) return ArcDimension(f, piece, *d);
  if (const auto* d = As<AcDbRotatedDimension>(&dim)) return Rotated(f, piece, *d);
  if (const auto* d = As<AcDbAlignedDimension>(&dim)) return Aligned(f, piece, *d);
  if (const auto* d = As<AcDbArcDimension>(&dim)) return ArcLength(f, piece, *d);
  if (const auto* d = As<AcDb3PointAngularDimension>(&dim)) return ThreePointAngular(f, piece, *d);
  if (const auto* d = As<AcDbRadialDimension>(&dim))
    return RadiusLine(f, piece, ac2kv(d->center()), ac2kv(d->chordPoint()), ac2kv(d->textPosition()));
  if (const auto* d = As<AcDbDiametricDimension>(&dim))
    return RadiusLine(f, piece, ac2kv(d->farChordPoint()), ac2kv(d->chordPoint()), ac2kv(d->textPosition()));
  return std::nullopt;  // ordinate, two-line angular and any other kind
}

}  // namespace

bool KvGetDimensionPiece(std::int32_t piece, const AcDbDimension* pDim, KvsEntityGeometry& geometry) {
  geometry.setNull();
  if (!pDim || piece < KVS_DIMPIECE_EXTENSION_0 || piece > KVS_DIMPIECE_DIMENSION_LINE) return false;
  Piece built = Build(piece, *pDim);
  if (!built) return false;
  geometry = *built;
  return true;
}
