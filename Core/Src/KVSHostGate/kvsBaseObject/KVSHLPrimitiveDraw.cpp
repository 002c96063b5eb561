// The hidden-line primitive's viewport drawing. Every length is a multiple of the object-snap glyph's
// size in drawing units for the viewport, so the symbol keeps its size on screen at every zoom. Filled
// shapes are temporary SOLID hatches drawn through the viewport's geometry and deleted after.
#include "kvsBaseObject/KVSHLPrimitive.h"

#include "EntCvt/CEntCvt.h"
#include "GateUtils/WorldSizes.h"

#include <KVSGeometry.h>
#include <KvsDebug.h>

#include <Host/AcDbHatch.h>
#include <Host/AcGeArrays.h>
#include <Host/AcGeCurves.h>
#include <Host/AcGi.h>

#include <cmath>
#include <memory>

namespace {

// A direction whose z is within this of 0 lies in the drawing plane.
constexpr double kInPlaneTolerance = 0.0001;
// The arrow: tip at 5 glyphs, head sides of 1.5 glyphs (over cos 10 degrees) at ±0.165806 rad.
constexpr double kArrowLength = 5.0;
constexpr double kHeadSide = 1.5 / 0.984808;
constexpr double kHeadAngle = 0.165806;
constexpr double kRingRadius = 0.75 * 0.5;
constexpr double kDotRadius = 1.0 / 3.0;
constexpr double kBarLength = 6.0;
constexpr double kCrossHalf = 3.0;

// A temporary SOLID hatch of one external loop of edges (taken by the hatch), evaluated, drawn through
// the viewport's geometry and deleted; setColor gives it its colour first.
template <class SetColor>
void DrawFill(AcGiViewportDraw& draw, AcGeVoidPointerArray& edges, AcGeIntArray& types, SetColor setColor) {
  std::unique_ptr<AcDbHatch> hatch(new AcDbHatch);
  if (!hatch) {
    for (int i = 0; i < edges.length(); ++i) delete static_cast<AcGeEntity2d*>(edges[i]);
    return;
  }
  // Constants.
  (void)hatch->setPattern(AcDbHatch::kPreDefined, u"SOLID");
  hatch->setAssociative(false);
  (void)hatch->setHatchStyle(AcDbHatch::kNormal);
  if (hatch->appendLoop(AcDbHatch::kExternal, edges, types) != Acad::eOk) {
    for (int i = 0; i < edges.length(); ++i) delete static_cast<AcGeEntity2d*>(edges[i]);
    return;
  }
  setColor(*hatch);
  // The marker's own position and direction: a fill that cannot be computed is not drawn.
  RETERRIF3VOID(hatch->evaluateHatch() != Acad::eOk, E_FAIL);
  draw.geometry().draw(hatch.get());
}

// A filled circle in the XY plane.
template <class SetColor>
void DrawDisc(AcGiViewportDraw& draw, const AcGePoint3d& center, double radius, SetColor setColor) {
  AcGeVoidPointerArray edges;
  AcGeIntArray types;
  edges.append(new AcGeCircArc2d(AcGePoint2d(center.x, center.y), radius));
  types.append(AcDbHatch::kCirArc);
  DrawFill(draw, edges, types, setColor);
}

void DrawSegment(AcGiViewportDraw& draw, const AcGePoint3d& from, const AcGePoint3d& to) {
  const AcGePoint3d points[2] = {from, to};
  draw.geometry().polyline(2, points);
}

}  // namespace

void KVSHLPrimitive::subViewportDraw(AcGiViewportDraw* draw) {
  assertReadEnabled();
  if (!draw) return;
  const bool arrow = m_kind == kArrow || m_kind == kArrowBarCross || m_kind == kArrowBarCrossToo;
  const bool dot = m_kind == kDot || m_kind == kArrowBarCross || m_kind == kArrowBarCrossToo;
  const bool barCross = m_kind == kArrowBarCross || m_kind == kArrowBarCrossToo;
  if (!arrow && !dot) return;

  const double c = GetOsnapGlyphWorldSize(*draw);
  const AcGePoint3d& p = m_position;
  const bool inPlane = EQU(m_direction.z, 0.0, kInPlaneTolerance);
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  const bool ownMarks = (m_flags & (kOwnColorMarks | kOwnColorAll)) != 0;
  // The fills of the arrow take the colour index the traits hold after the drawing colour was set.
  // The traits' colour is the host's own.
  const auto traitsIndex = [&traits](AcDbHatch& hatch) { (void)hatch.setColorIndex(traits.color()); };

  if (arrow) {
    if (ownMarks)
      traits.setTrueColor(CEntCvt::ColorToAcEntityColor(m_color));
    else
      traits.setColor(colorIndex());
    if (inPlane) {
      const AcGePoint3d tip = p + m_direction.normal() * (kArrowLength * c);
      const double m = std::atan2(p.y - tip.y, p.x - tip.x);
      const double g = kHeadSide * c;
      const AcGePoint2d t2(tip.x, tip.y);
      const AcGePoint2d first(tip.x + g * std::cos(m + kHeadAngle), tip.y + g * std::sin(m + kHeadAngle));
      const AcGePoint2d second(tip.x + g * std::cos(m - kHeadAngle), tip.y + g * std::sin(m - kHeadAngle));
      AcGeVoidPointerArray edges;
      AcGeIntArray types;
      edges.append(new AcGeLineSeg2d(t2, first));
      edges.append(new AcGeLineSeg2d(first, second));
      edges.append(new AcGeLineSeg2d(second, t2));
      for (int i = 0; i < 3; ++i) types.append(AcDbHatch::kLine);
      DrawFill(*draw, edges, types, traitsIndex);
      DrawSegment(*draw, tip, p);
    } else if (m_direction.z < 0.0) {
      draw->geometry().circle(p, kRingRadius * c, AcGeVector3d::kZAxis);
    } else {
      DrawDisc(*draw, p, kRingRadius * c, traitsIndex);
    }
  }

  if (dot && !inPlane) {
    const AcCmColor own = ownMarks ? CEntCvt::ColorToAc(m_color) : color();
    // The entity's colour or the converted own one: always a host colour.
    DrawDisc(*draw, p, c * kDotRadius, [&own](AcDbHatch& hatch) { (void)hatch.setColor(own); });
  }

  if (barCross) {
    if (m_flags & kOwnColorAll)
      traits.setTrueColor(CEntCvt::ColorToAcEntityColor(m_color));
    else
      traits.setColor(colorIndex());
    if (inPlane) {
      const AcGeVector3d across = m_direction.perpVector().normal() * (kBarLength * c / 2.0);
      DrawSegment(*draw, p + across, p - across);
    } else {
      const double h = kCrossHalf * c;
      DrawSegment(*draw, AcGePoint3d(p.x - h, p.y - h, 0.0), AcGePoint3d(p.x + h, p.y + h, 0.0));
      DrawSegment(*draw, AcGePoint3d(p.x - h, p.y + h, 0.0), AcGePoint3d(p.x + h, p.y - h, 0.0));
    }
  }
}
