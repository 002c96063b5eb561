// Geometric extents of the 2D solid, the text and the hatch, which keep no extents of their own: the
// entity base answers them when the class's data hook has none.
#include "entities/BasicExtents.h"

#include <Host/AcDbHatch.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbText.h>
#include <Host/AcGeCurves.h>
#include <Host/AcGeNurbCurve.h>
#include <Windows/TextMetric.h>

#include <cmath>

namespace kvs::standin::host {
namespace {

constexpr int kArcSamples = 64;

void AddPoint(AcDbExtents& box, const AcGePoint2d& p) { box.addPoint(AcGePoint3d(p.x, p.y, 0.0)); }

template <class Arc>
void AddArc(AcDbExtents& box, const Arc& arc) {
  const double start = arc.startAng(), end = arc.endAng();
  for (int i = 0; i <= kArcSamples; ++i) AddPoint(box, arc.evalPoint(start + (end - start) * i / kArcSamples));
}

// The corners of the 2D solid.
Acad::ErrorStatus SolidExtents(const AcDbSolid& solid, AcDbExtents& extents) {
  AcDbExtents box;
  for (Adesk::UInt16 i = 0; i < 4; ++i) {
    AcGePoint3d corner;
    solid.getPointAt(i, corner);
    box.addPoint(corner);
  }
  extents = box;
  return Acad::eOk;
}

// The text's parallelogram from its position: the shared text metric's width (times the width factor)
// along the rotation, one height up, the top edge shifted along by the height times the tangent of the
// oblique angle.
Acad::ErrorStatus TextExtents(const AcDbText& text, AcDbExtents& extents) {
  const std::u16string_view string = text.textStringConst();
  if (string.empty()) return Acad::eInvalidExtents;
  const double width = kvs::standin::MeasureText(string, text.height()).width * text.widthFactor();
  const AcGeVector3d along(std::cos(text.rotation()), std::sin(text.rotation()), 0.0);
  const AcGeVector3d up(-along.y, along.x, 0.0);
  const AcGeVector3d top = up * text.height() + along * (text.height() * std::tan(text.oblique()));
  AcDbExtents box;
  for (const AcGeVector3d& corner : {AcGeVector3d(), along * width, along * width + top, top})
    box.addPoint(text.position() + corner);
  extents = box;
  return Acad::eOk;
}

// The loops' vertices and edges (arcs sampled, splines by their control points, which hold the curve).
Acad::ErrorStatus HatchExtents(const AcDbHatch& hatch, AcDbExtents& extents) {
  AcDbExtents box;
  bool any = false;
  for (int i = 0; i < hatch.numLoops(); ++i) {
    Adesk::Int32 type = 0;
    AcGeVoidPointerArray edges;
    AcGeIntArray types;
    if (hatch.getLoopAt(i, type, edges, types) != Acad::eOk) continue;
    for (int k = 0; k < edges.length() && k < types.length(); ++k) {
      any = true;
      switch (types[k]) {
        case AcDbHatch::kLine: {
          const auto* line = static_cast<const AcGeLineSeg2d*>(edges[k]);
          AddPoint(box, line->startPoint());
          AddPoint(box, line->endPoint());
          break;
        }
        case AcDbHatch::kCirArc: AddArc(box, *static_cast<const AcGeCircArc2d*>(edges[k])); break;
        case AcDbHatch::kEllArc: AddArc(box, *static_cast<const AcGeEllipArc2d*>(edges[k])); break;
        default:
          if (const auto* spline = dynamic_cast<const AcGeNurbCurve2d*>(static_cast<const AcGeEntity2d*>(edges[k])))
            for (int c = 0; c < spline->numControlPoints(); ++c) AddPoint(box, spline->controlPointAt(c));
          break;
      }
    }
  }
  if (!any) return Acad::eInvalidExtents;
  extents = box;
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus BasicEntityExtents(const AcDbEntity& entity, AcDbExtents& extents) {
  if (const auto* solid = AcDbSolid::cast(&entity)) return SolidExtents(*solid, extents);
  if (const auto* text = AcDbText::cast(&entity)) return TextExtents(*text, extents);
  if (const auto* hatch = AcDbHatch::cast(&entity)) return HatchExtents(*hatch, extents);
  return Acad::eInvalidExtents;
}

}  // namespace kvs::standin::host
