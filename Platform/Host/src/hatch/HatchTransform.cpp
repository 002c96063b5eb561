// transformBy of the hatch: a similarity of its plane moves loops, pattern and computed lines.
#include <Host/AcDbHatch.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The matrix's action on the XY plane: p ↦ A p + t.
struct PlaneMap {
  double a00, a01, a10, a11, tx, ty;
  AcGePoint2d Point(const AcGePoint2d& p) const { return {a00 * p.x + a01 * p.y + tx, a10 * p.x + a11 * p.y + ty}; }
  AcGeVector2d Vector(const AcGeVector2d& v) const { return {a00 * v.x + a01 * v.y, a10 * v.x + a11 * v.y}; }
  // The length of the first column is the scale in each direction only for a similarity, so
  // PlaneSimilarity must have accepted the map.
  double Scale() const { return std::hypot(a00, a10); }
  bool Mirrors() const { return a00 * a11 - a01 * a10 < 0.0; }
  // Maps the direction and measures it again, which covers mirrors too: a mirror in the X axis
  // turns 0.5 into -0.5. The result lies between -π and π.
  double Angle(double angle) const {
    const AcGeVector2d d = Vector({std::cos(angle), std::sin(angle)});
    return std::atan2(d.y, d.x);
  }
};

// The plane map of a matrix that keeps the XY plane in place and is a similarity there; false otherwise.
bool PlaneSimilarity(const AcGeMatrix3d& m, PlaneMap& map) {
  constexpr double kTol = 1e-12;
  // The third column is not tested, because it multiplies z, which is 0 in the plane.
  if (std::fabs(m(2, 0)) > kTol || std::fabs(m(2, 1)) > kTol || std::fabs(m(2, 3)) > kTol || std::fabs(m(3, 0)) > kTol ||
      std::fabs(m(3, 1)) > kTol || std::fabs(m(3, 3) - 1.0) > kTol)
    return false;
  map = {m(0, 0), m(0, 1), m(1, 0), m(1, 1), m(0, 3), m(1, 3)};
  // The images of the two axes must be equally long and at right angles. Scales of 2 and 3 fail
  // the first test. The dot product grows with the square of the scale, so its tolerance is
  // multiplied by the length once more.
  const double c0 = std::hypot(map.a00, map.a10), c1 = std::hypot(map.a01, map.a11);
  const double dot = map.a00 * map.a01 + map.a10 * map.a11;
  const double tol = 1e-9 * std::max(c0, c1);
  return c0 > 0.0 && std::fabs(c0 - c1) <= tol && std::fabs(dot) <= tol * std::max(c0, c1);
}

// Builds a new curve instead of changing the given one, which the copied Data shares with m_data
// by pointer.
std::shared_ptr<AcGeCurve2d> MovedEdge(const PlaneMap& map, int type, const AcGeCurve2d& edge) {
  switch (type) {
    case AcDbHatch::kLine: {
      const auto& line = static_cast<const AcGeLineSeg2d&>(edge);
      return std::make_shared<AcGeLineSeg2d>(map.Point(line.startPoint()), map.Point(line.endPoint()));
    }
    case AcDbHatch::kCirArc: {
      // A mirror turns the arc's sense: the same angles then run the other way from the moved reference.
      const auto& arc = static_cast<const AcGeCircArc2d&>(edge);
      return std::make_shared<AcGeCircArc2d>(map.Point(arc.center()), arc.radius() * map.Scale(), arc.startAng(),
                                             arc.endAng(), map.Vector(arc.refVec()).normal(),
                                             arc.isClockWise() != map.Mirrors());
    }
    case AcDbHatch::kEllArc: {
      const auto& arc = static_cast<const AcGeEllipArc2d&>(edge);
      // The axes are made unit length because the radii carry the size. A mirror needs no flag, as
      // the moved minor axis changes side.
      return std::make_shared<AcGeEllipArc2d>(map.Point(arc.center()), map.Vector(arc.majorAxis()).normal(),
                                              map.Vector(arc.minorAxis()).normal(), arc.majorRadius() * map.Scale(),
                                              arc.minorRadius() * map.Scale(), arc.startAng(), arc.endAng());
    }
    default:
      return nullptr;
  }
}

}  // namespace

// The move is made on a copy that replaces m_data at the end, so a refused matrix or edge leaves
// the hatch unchanged.
Acad::ErrorStatus AcDbHatch::subTransformBy(const AcGeMatrix3d& xform) {
  PlaneMap map{};
  if (!PlaneSimilarity(xform, map)) return Acad::eCannotScaleNonUniformly;
  Data moved = m_data;
  for (Loop& loop : moved.loops) {
    for (AcGePoint2d& vertex : loop.vertices) vertex = map.Point(vertex);
    // The sign of a bulge gives the side to which the arc bends, and a mirror swaps the sides.
    if (map.Mirrors())
      for (double& bulge : loop.bulges) bulge = -bulge;
    for (std::size_t i = 0; i < loop.edges.size(); ++i) {
      std::shared_ptr<AcGeCurve2d> edge = MovedEdge(map, loop.edgeTypes[i], *loop.edges[i]);
      if (!edge) return Acad::eNotImplementedYet;
      loop.edges[i] = std::move(edge);
    }
    loop.traced.clear();
  }
  moved.origin = map.Point(moved.origin);
  moved.patternAngle = map.Angle(moved.patternAngle);
  moved.gradientAngle = map.Angle(moved.gradientAngle);
  moved.patternScale *= map.Scale();
  // The spacing is a length of its own that computeLines does not multiply by the pattern scale,
  // so it has to be scaled too.
  moved.patternSpace *= map.Scale();
  // The stored lines are moved with the loops, so they need no new evaluation and keep their
  // indices.
  for (AcGePoint2d& p : moved.lineStarts) p = map.Point(p);
  for (AcGePoint2d& p : moved.lineEnds) p = map.Point(p);
  assertWriteEnabled();
  m_data = std::move(moved);
  return Acad::eOk;
}
