// Arrowheads: lines, circles and filled shells in the XY plane at the arrow's tip.
#include "KVSEntity/KvDrawers.h"

#include "EntCvt/CEntCvt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

// Turns an arrow record into primitives around its tip. The direction gives a planar angle, polar
// steps from the tip give the corners, and the kind selects lines, a circle, an outline or filled
// shells. ArrowShapes sends these to the host and supplies the shells with the colour and layer
// found when it was built. All points keep the tip's height, so the shapes lie parallel to the XY
// plane.
constexpr double kPi = std::numbers::pi;
// Half the opening of the standard arrow (9.5°) and the divisor that gives its side from the size.
constexpr double kArrowHalfAngle = 0.165806;
// This is the cosine of 10°, so a size of 10 gives a side of about 10.154.
constexpr double kArrowSide = 0.984808;
constexpr double kHalfArrowAngle = 0.174533;  // 10°
constexpr double kSin45 = 0.707107;
constexpr double kTriangleHeight = 0.866025;  // height of the unit equilateral triangle
constexpr double kSmall = 0.0001;

// The point at distance d from p in the planar direction angle, at p's height.
AcGePoint3d Polar(const AcGePoint3d& p, double angle, double d) {
  return {p.x + d * std::cos(angle), p.y + d * std::sin(angle), p.z};
}

// Draws the shapes of one arrowhead with the traits as set, filled shapes with the fill type always for
// their shell and never after it.
class ArrowShapes {
 public:
  explicit ArrowShapes(AcGiCommonDraw& draw) : m_draw(draw), m_traits(draw.subEntityTraits()) {
    // The traits are read once, here. Four entries cover the largest face, a quad with four edges.
    // The arrays are members because the edge and face data refer to them while the shell is
    // drawn.
    std::fill(std::begin(m_colours), std::end(m_colours), static_cast<short>(m_traits.color()));
    std::fill(std::begin(m_layers), std::end(m_layers), m_traits.layerId());
    m_edgeData.setColors(m_colours);
    m_edgeData.setLayers(m_layers);
    m_faceData.setColors(m_colours);
    m_faceData.setLayers(m_layers);
  }

  void line(const AcGePoint3d& from, const AcGePoint3d& to) {
    const AcGePoint3d points[2] = {from, to};
    m_draw.rawGeometry()->polyline(2, points);
  }
  // A closed outline: the points and the first again.
  void outline(std::initializer_list<AcGePoint3d> corners) {
    // Room for four corners and the repeated first one; a longer list would overrun the array.
    AcGePoint3d points[5];
    std::size_t n = 0;
    for (const AcGePoint3d& corner : corners) points[n++] = corner;
    points[n++] = points[0];
    m_draw.rawGeometry()->polyline(static_cast<Adesk::UInt32>(n), points);
  }
  void filled(std::initializer_list<AcGePoint3d> corners) {
    static constexpr Adesk::Int32 kTriangle[4] = {3, 0, 1, 2};
    static constexpr Adesk::Int32 kQuad[5] = {4, 0, 1, 2, 3};
    AcGePoint3d points[4];
    std::size_t n = 0;
    for (const AcGePoint3d& corner : corners) points[n++] = corner;
    // A face list starts with its corner count, so its length is n + 1: three corners use {3, 0,
    // 1, 2}, length 4. Any count but three is taken as a quad, so callers must pass three or four
    // corners.
    const Adesk::Int32* face = n == 3 ? kTriangle : kQuad;
    m_traits.setFillType(kAcGiFillAlways);
    KvShellMarkDrawn(&m_draw, static_cast<Adesk::UInt32>(n), points, static_cast<Adesk::UInt32>(n + 1), face,
                     &m_edgeData, &m_faceData, nullptr, nullptr, true);
    m_traits.setFillType(kAcGiFillNever);
  }
  void circle(const AcGePoint3d& centre, double radius, bool fill) {
    if (fill) m_traits.setFillType(kAcGiFillAlways);
    m_draw.rawGeometry()->circle(centre, radius, AcGeVector3d(0.0, 0.0, 1.0));
    if (fill) m_traits.setFillType(kAcGiFillNever);
  }

 private:
  AcGiCommonDraw& m_draw;
  AcGiSubEntityTraits& m_traits;
  short m_colours[4] = {};
  AcDbObjectId m_layers[4];
  AcGiEdgeData m_edgeData;
  AcGiFaceData m_faceData;
};

}  // namespace

bool KvDrawArrow(const kvsArrow& arrow, AcGiCommonDraw* draw, AcDbDatabase* database, KVS_STANDARD standard) {
  if (!draw || !draw->rawGeometry()) return false;
  // Kind 7 and kinds outside 0 to 13 are refused before any trait is touched. Kind 0 passes and
  // answers true with nothing drawn.
  if (arrow.kind < 0 || arrow.kind > 13 || arrow.kind == 7) return false;
  ArrowShapes shapes(*draw);
  // Only x and y count. A direction without a planar part gives angle 0, so the arrow then points
  // along +X.
  double a = std::atan2(arrow.direction.y, arrow.direction.x);
  const double s = arrow.size;
  const double t = arrow.size2;
  // A second size below 0.0001 in magnitude counts as absent, and the kinds that use it as a
  // thickness fall back to plain lines.
  const bool hasSecond = std::fabs(t) >= kSmall;
  const AcGePoint3d tip(arrow.position.x, arrow.position.y, arrow.position.z);
  // The standard arrow's sides and the equilateral triangle's corners, shared by filled kinds and outlines.
  const auto arrowSide = [&](double turn) { return Polar(tip, a + turn, s / kArrowSide); };
  const auto triangle = [&](AcGePoint3d (&c)[3]) {
    // The size is the triangle's height, not its side. With a = 0 and a size of 0.866025 the side
    // is 1 and the corners, relative to the tip, are (0, 0.5), (0.866, 0) and (0, -0.5): the base
    // is centred on the tip and the apex lies along the direction.
    const double side = s / kTriangleHeight;
    c[0] = Polar(tip, a + kPi / 2.0, side / 2.0);
    c[1] = Polar(c[0], a - 0.523599, side);
    c[2] = Polar(c[1], a - 2.617994, side);
  };
  switch (arrow.kind) {
    case 0:
      break;
    case 1:
      shapes.filled({tip, arrowSide(kArrowHalfAngle), arrowSide(-kArrowHalfAngle)});
      break;
    case 2:
      shapes.circle(tip, s / 2.0, true);
      break;
    case 3: {
      if (CEntCvt::GetTextLineSettings(database, standard).flag) a += kPi / 2.0;
      // The slanted stroke is centred on the tip: with a = 0 and s = 2 its ends are (1, 1) and
      // (-1, -1) from it.
      const AcGePoint3d e1 = Polar(tip, a + kPi / 4.0, s * kSin45);
      const AcGePoint3d e2 = Polar(tip, a - 3.0 * kPi / 4.0, s * kSin45);
      if (!hasSecond) {
        shapes.line(e1, e2);
      } else {
        // Both offsets are square to the stroke, half of t to each side, so the filled bar is t
        // wide.
        shapes.filled({Polar(e1, a + 3.0 * kPi / 4.0, t / 2.0), Polar(e2, a + 3.0 * kPi / 4.0, t / 2.0),
                       Polar(e2, a - kPi / 4.0, t / 2.0), Polar(e1, a - kPi / 4.0, t / 2.0)});
      }
      break;
    }
    case 4:
    case 11: {
      AcGePoint3d c[3];
      triangle(c);
      if (arrow.kind == 4) {
        shapes.filled({c[0], c[1], c[2]});
      } else {
        shapes.outline({c[0], c[1], c[2]});
      }
      break;
    }
    case 5:
      shapes.line(tip, arrowSide(kArrowHalfAngle));
      shapes.line(tip, arrowSide(-kArrowHalfAngle));
      break;
    case 6:
      // Half an arrowhead: the 10° side is s / cos 10° long, so its end is level with s on the
      // axis and the back edge is square to it. Kind 9 mirrors it.
      shapes.filled({tip, Polar(tip, a + kHalfArrowAngle, s / kArrowSide), Polar(tip, a, s)});
      break;
    case 8: {
      const AcGePoint3d left = Polar(tip, a + kPi / 4.0, s / kSin45);
      const AcGePoint3d right = Polar(tip, a - kPi / 4.0, s / kSin45);
      if (!hasSecond) {
        shapes.line(tip, left);
        shapes.line(tip, right);
      } else {
        // The arms open at 45° to each side. A point t / sin 45° along the axis is exactly t away
        // from both, so it serves as the shared inner corner of two bars of width t.
        const AcGePoint3d inner = Polar(tip, a, t / kSin45);
        shapes.filled({tip, inner, Polar(left, a - kPi / 4.0, t), left});
        shapes.filled({tip, inner, Polar(right, a + kPi / 4.0, t), right});
      }
      break;
    }
    case 9:
      shapes.filled({tip, Polar(tip, a - kHalfArrowAngle, s / kArrowSide), Polar(tip, a, s)});
      break;
    case 10:
      shapes.outline({tip, arrowSide(kArrowHalfAngle), arrowSide(-kArrowHalfAngle)});
      break;
    case 12:
      shapes.circle(tip, s / 2.0, false);
      break;
    case 13: {
      // The crossbar starts t beyond the tip and, when filled, reaches to 2t. With a = 0, s = 4
      // and t = 1 it covers x from 1 to 2 and y from -2 to 2.
      const AcGePoint3d middle = Polar(tip, a, t);
      const AcGePoint3d left = Polar(middle, a + kPi / 2.0, s / 2.0);
      const AcGePoint3d right = Polar(middle, a - kPi / 2.0, s / 2.0);
      if (!hasSecond) {
        shapes.line(left, right);
      } else {
        shapes.filled({left, right, Polar(right, a, t), Polar(left, a, t)});
      }
      break;
    }
    default:
      return false;
  }
  return true;
}
