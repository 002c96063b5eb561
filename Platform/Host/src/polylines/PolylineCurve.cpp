// The lightweight polyline as a curve: its segments, parameters and lengths along them, closest points,
// the area it encloses and its plane.
// Vertex i lies at parameter i; a straight segment's parameter grows with the distance along it, an
// arc's with the angle swept, so segment i holds [i, i + 1].
#include <Host/AcDbPolyline.h>
#include <GeoCore/GeCurveMath.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "entities/EntitySupport.h"
#include "entities/PolylineSegments.h"

using namespace kvs::standin::host;

namespace {

// How far a point or parameter may lie off the polyline, times its size when above 1 (as the other
// curves).
constexpr double kOnCurve = 1e-6;

// One segment in the polyline's plane: a line from a to b, or the arc of the bulge from a to b
// (centre, radius, the angle of a from the centre and the signed angle swept, positive counter-clockwise).
struct Piece {
  AcGePoint2d a, b;
  bool arc = false;
  AcGePoint2d center;
  double radius = 0.0, startAngle = 0.0, sweep = 0.0;

  AcGePoint2d At(double s) const {
    if (!arc) return a + (b - a) * s;
    const double angle = startAngle + sweep * s;
    return center + AcGeVector2d(std::cos(angle), std::sin(angle)) * radius;
  }
  AcGeVector2d Deriv(double s) const {
    if (!arc) return b - a;
    const double angle = startAngle + sweep * s;
    return AcGeVector2d(-std::sin(angle), std::cos(angle)) * (radius * sweep);
  }
  // The local parameter of the point nearest to p; clamped to [0, 1] unless extended (before the start
  // with extendStart, past the end with extendEnd; an arc extends round its circle).
  double Nearest(const AcGePoint2d& p, bool extendStart, bool extendEnd) const {
    double s = 0.0;
    if (!arc) {
      const AcGeVector2d along = b - a;
      const double length2 = along.dotProduct(along);
      s = length2 > 0.0 ? (p - a).dotProduct(along) / length2 : 0.0;
    } else {
      const AcGeVector2d offset = p - center;
      if (offset.length() <= 1e-12 * std::max(1.0, radius)) return 0.0;
      // Angle from the start in the sense of travel, in [0, 2 pi).
      double turn = std::atan2(offset.y, offset.x) - startAngle;
      if (sweep < 0) turn = -turn;
      turn = std::fmod(std::fmod(turn, kvs::standin::kGeTwoPi) + kvs::standin::kGeTwoPi, kvs::standin::kGeTwoPi);
      const double span = std::fabs(sweep);
      if (turn <= span) return turn / span;
      // Beyond the arc: the nearer end, unless extended that way.
      const double pastEnd = turn - span, beforeStart = kvs::standin::kGeTwoPi - turn;
      if (pastEnd <= beforeStart) return extendEnd ? turn / span : 1.0;
      return extendStart ? -beforeStart / span : 0.0;
    }
    if (s < 0.0 && !extendStart) s = 0.0;
    if (s > 1.0 && !extendEnd) s = 1.0;
    return s;
  }
};

// The polyline's segments and plane, read once per query.
struct Shape {
  std::vector<Piece> pieces;
  AcGeVector3d xAxis, yAxis, normal;
  double elevation = 0.0;

  AcGePoint3d World(const AcGePoint2d& p) const {
    return AcGePoint3d::kOrigin + xAxis * p.x + yAxis * p.y + normal * elevation;
  }
  AcGeVector3d World(const AcGeVector2d& v) const { return xAxis * v.x + yAxis * v.y; }
  AcGePoint2d Plane(const AcGePoint3d& p) const {
    const AcGeVector3d v = p - AcGePoint3d::kOrigin;
    return AcGePoint2d(v.dotProduct(xAxis), v.dotProduct(yAxis));
  }
  double Size() const {
    double size = 0.0;
    for (const Piece& piece : pieces) size = std::max({size, piece.a.asVector().length(), piece.b.asVector().length()});
    return size;
  }
  // The segment and local parameter of a curve parameter; false outside [0, segments].
  bool Locate(double param, std::size_t& index, double& s) const {
    const double end = static_cast<double>(pieces.size());
    if (pieces.empty() || !std::isfinite(param) || param < -kOnCurve || param > end + kOnCurve) return false;
    param = std::clamp(param, 0.0, end);
    index = std::min(static_cast<std::size_t>(param), pieces.size() - 1);
    s = param - static_cast<double>(index);
    return true;
  }
  // The nearest point: segment, local parameter and the point in the plane.
  void Nearest(const AcGePoint2d& p, bool extend, bool closed, std::size_t& index, double& s) const {
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const bool extendStart = extend && !closed && i == 0;
      const bool extendEnd = extend && !closed && i + 1 == pieces.size();
      const double local = pieces[i].Nearest(p, extendStart, extendEnd);
      const double distance = pieces[i].At(local).distanceTo(p);
      if (distance < best) {
        best = distance;
        index = i;
        s = local;
      }
    }
  }
};

Shape ShapeOf(const AcDbPolyline& polyline) {
  Shape shape;
  shape.normal = polyline.normal();
  shape.elevation = polyline.elevation();
  PlaneAxes(shape.normal, shape.xAxis, shape.yAxis);
  const unsigned count = polyline.numVerts();
  const unsigned segments = count < 2 ? 0 : (polyline.isClosed() ? count : count - 1);
  for (unsigned i = 0; i < segments; ++i) {
    Piece piece;
    double bulge = 0.0;
    polyline.getPointAt(i, piece.a);
    polyline.getPointAt((i + 1) % count, piece.b);
    polyline.getBulgeAt(i, bulge);
    const auto round = kvs::standin::GeArcFromBulge(piece.a, piece.b, bulge);
    if (round.valid) {
      piece.arc = true;
      piece.center = round.center;
      piece.radius = round.radius;
      piece.startAngle = std::atan2(piece.a.y - round.center.y, piece.a.x - round.center.x);
      piece.sweep = 4.0 * std::atan(bulge);
    }
    shape.pieces.push_back(piece);
  }
  return shape;
}

}  // namespace

AcDbPolyline::SegType AcDbPolyline::segType(unsigned int index) const {
  assertReadEnabled();
  const unsigned count = numVerts();
  if (count == 1 && index == 0) return kPoint;
  const unsigned segments = count < 2 ? 0 : (isClosed() ? count : count - 1);
  if (index >= segments) return kEmpty;
  const Vertex& from = m_data.vertices[index];
  const Vertex& to = m_data.vertices[(index + 1) % count];
  if (from.point.isEqualTo(to.point)) return kCoincident;
  return from.bulge != 0.0 ? kArc : kLine;
}

Acad::ErrorStatus AcDbPolyline::getLineSegAt(unsigned int index, AcGeLineSeg3d& line) const {
  if (segType(index) != kLine) return Acad::eInvalidInput;
  const Shape shape = ShapeOf(*this);
  line.set(shape.World(shape.pieces[index].a), shape.World(shape.pieces[index].b));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getArcSegAt(unsigned int index, AcGeCircArc3d& arc) const {
  if (segType(index) != kArc) return Acad::eInvalidInput;
  const Shape shape = ShapeOf(*this);
  const Piece& piece = shape.pieces[index];
  // Counter-clockwise about the normal: a clockwise segment runs from its end vertex.
  const double start = piece.sweep > 0 ? piece.startAngle : piece.startAngle + piece.sweep;
  arc.set(shape.World(piece.center), shape.normal, shape.xAxis, piece.radius, start, start + std::fabs(piece.sweep));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getStartParam(double& param) const {
  assertReadEnabled();
  if (ShapeOf(*this).pieces.empty()) return Acad::eNotApplicable;
  param = 0.0;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getEndParam(double& param) const {
  assertReadEnabled();
  const Shape shape = ShapeOf(*this);
  if (shape.pieces.empty()) return Acad::eNotApplicable;
  param = static_cast<double>(shape.pieces.size());
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getStartPoint(AcGePoint3d& point) const {
  double param = 0.0;
  if (const Acad::ErrorStatus status = getStartParam(param); status != Acad::eOk) return status;
  return getPointAtParam(param, point);
}

Acad::ErrorStatus AcDbPolyline::getEndPoint(AcGePoint3d& point) const {
  double param = 0.0;
  if (const Acad::ErrorStatus status = getEndParam(param); status != Acad::eOk) return status;
  return getPointAtParam(param, point);
}

Acad::ErrorStatus AcDbPolyline::getPointAtParam(double param, AcGePoint3d& point) const {
  assertReadEnabled();
  const Shape shape = ShapeOf(*this);
  if (shape.pieces.empty()) return Acad::eNotApplicable;
  std::size_t index = 0;
  double s = 0.0;
  if (!shape.Locate(param, index, s)) return Acad::eInvalidInput;
  point = shape.World(shape.pieces[index].At(s));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getParamAtPoint(const AcGePoint3d& point, double& param) const {
  assertReadEnabled();
  const Shape shape = ShapeOf(*this);
  if (shape.pieces.empty()) return Acad::eNotApplicable;
  if (!Finite(point)) return Acad::eInvalidInput;
  std::size_t index = 0;
  double s = 0.0;
  shape.Nearest(shape.Plane(point), false, isClosed(), index, s);
  if (shape.World(shape.pieces[index].At(s)).distanceTo(point) > kOnCurve * std::max(1.0, shape.Size()))
    return Acad::eInvalidInput;
  param = static_cast<double>(index) + s;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getFirstDeriv(double param, AcGeVector3d& firstDeriv) const {
  assertReadEnabled();
  const Shape shape = ShapeOf(*this);
  if (shape.pieces.empty()) return Acad::eNotApplicable;
  std::size_t index = 0;
  double s = 0.0;
  if (!shape.Locate(param, index, s)) return Acad::eInvalidInput;
  firstDeriv = shape.World(shape.pieces[index].Deriv(s));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getFirstDeriv(const AcGePoint3d& point, AcGeVector3d& firstDeriv) const {
  double param = 0.0;
  if (const Acad::ErrorStatus status = getParamAtPoint(point, param); status != Acad::eOk) return status;
  return getFirstDeriv(param, firstDeriv);
}

Acad::ErrorStatus AcDbPolyline::getClosestPointTo(const AcGePoint3d& givenPoint, AcGePoint3d& pointOnCurve,
                                                  Adesk::Boolean extend) const {
  assertReadEnabled();
  const Shape shape = ShapeOf(*this);
  if (shape.pieces.empty()) return Acad::eNotApplicable;
  if (!Finite(givenPoint)) return Acad::eInvalidInput;
  std::size_t index = 0;
  double s = 0.0;
  shape.Nearest(shape.Plane(givenPoint), extend, isClosed(), index, s);
  pointOnCurve = shape.World(shape.pieces[index].At(s));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getDistAtParam(double param, double& dist) const {
  assertReadEnabled();
  const std::vector<double> lengths = polyline::LengthsOf(polyline::SegmentsOf(*this));
  if (lengths.empty()) return Acad::eNotApplicable;
  return polyline::DistanceAt(lengths, param, dist) ? Acad::eOk : Acad::eInvalidInput;
}

Acad::ErrorStatus AcDbPolyline::getArea(double& area) const {
  assertReadEnabled();
  if (!isClosed()) return Acad::eNotApplicable;
  const std::vector<polyline::Segment> segments = polyline::SegmentsOf(*this);
  if (segments.empty()) return Acad::eNotApplicable;
  const double enclosed = polyline::EnclosedArea(segments);
  if (!std::isfinite(enclosed)) return Acad::eNotApplicable;
  area = enclosed;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbPolyline::getPlane(AcGePlane& plane, AcDb::Planarity& planarity) const {
  assertReadEnabled();
  plane = AcGePlane(AcGePoint3d::kOrigin + m_data.normal * m_data.elevation, m_data.normal);
  planarity = AcDb::kPlanar;
  return Acad::eOk;
}
