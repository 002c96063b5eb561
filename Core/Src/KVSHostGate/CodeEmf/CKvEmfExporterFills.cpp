// The metafile exporter's fills: 2D solids, wipeouts, solid hatches as polygons and XOR regions, the
// "NET" pattern fallback, and the points of hatch loops.
#include "CodeEmf/CKvEmfExporter.h"
#include "CodeEmf/EmfSelection.h"

#include "GateUtils/RealToInt.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcGeCurves.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

// Fills solids, wipeouts and hatches with GDI polygons and regions. A solid hatch is first turned,
// loop by loop, into rounded logical points, with arcs sampled in steps of one degree; drawing
// starts only after that, so a loop without points can still send the hatch to the "NET" pattern.
// The device context, scale and offset must already be set, as CreateMetafile does. Solids and
// hatches take their colour from SetPenFromEntity, while wipeouts are white.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kSampleStep = std::numbers::pi / 180.0;  // 1°
// Rounding of accumulated angles: a step that ends within it still counts as inside the sweep.
constexpr double kAngleTolerance = 1e-9;
// Below this a bulge is a straight segment.
constexpr double kStraightBulge = 0.00001;
// A loop that follows another of this type is a hole of it (combined by XOR into one region).
constexpr Adesk::Int32 kHoleLoopType = 22;

AcGeVector2d Turned(const AcGeVector2d& v, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return AcGeVector2d(v.x * c - v.y * s, v.x * s + v.y * c);
}

// The sweep of an arc from its start and end angles, within one turn.
double Sweep(double start, double end) {
  double sweep = end - start;
  // A start of 350° and an end of 10° give -340° + 360° = 20°; equal angles give 0, and 0° to 360°
  // stays a full turn.
  if (sweep < 0.0) sweep += kTwoPi;
  return sweep;
}

}  // namespace

// ---- Solids and wipeouts --------------------------------------------------------------------------------

void CKvEmfExporter::DrawSolid(const AcDbSolid* solid) {
  SetPenFromEntity(solid);
  AcGePoint3d corners[4];
  for (Adesk::UInt16 i = 0; i < 4; ++i) solid->getPointAt(i, corners[i]);
  // A triangle is stored with its third corner repeated as the fourth; corners within 0.0001
  // drawing units in x and y count as the same.
  const bool triangle =
      std::fabs(corners[2].x - corners[3].x) <= 0.0001 && std::fabs(corners[2].y - corners[3].y) <= 0.0001;
  std::vector<POINT> points{Round(corners[0]), Round(corners[1])};
  if (triangle) {
    points.push_back(Round(corners[2]));
  } else {
    // Corners are stored in zigzag order, for a square (0,0), (1,0), (0,1), (1,1). Taking the
    // fourth before the third follows the outline; otherwise the polygon would cross itself.
    points.push_back(Round(corners[3]));
    points.push_back(Round(corners[2]));
  }
  EmfSelection brush(m_hDC, CreateSolidBrush(m_penColor));
  EmfSelection pen(m_hDC, CreatePen(PS_SOLID, 1, m_penColor));
  Polygon(m_hDC, points.data(), static_cast<int>(points.size()));
}

void CKvEmfExporter::DrawWipeout(const AcDbWipeout* wipeout) {
  m_penWidth = 1;
  delete[] m_pDashes;
  m_pDashes = nullptr;
  m_nDashes = 0;
  m_penColor = kWhite;
  AcGePoint3dArray vertices;
  if (wipeout->getVertices(vertices) != Acad::eOk) return;
  std::vector<POINT> points;
  for (int i = 0; i < vertices.length(); ++i) points.push_back(Round(vertices[i]));
  // Compared after rounding. Polygon closes the outline itself, so a repeated first vertex is
  // dropped.
  if (points.size() > 1 && points.front().x == points.back().x && points.front().y == points.back().y)
    points.pop_back();
  EmfSelection brush(m_hDC, CreateSolidBrush(kWhite));
  EmfSelection pen(m_hDC, CreatePen(PS_SOLID, 1, kWhite));
  Polygon(m_hDC, points.data(), static_cast<int>(points.size()));
}

// ---- Loop points ----------------------------------------------------------------------------------------

void CKvEmfExporter::HatchPolygonPoints(const AcGePoint2dArray& vertices, std::vector<POINT>& points) const {
  for (int i = 0; i < vertices.length(); ++i) points.push_back(Round(vertices[i]));
}

void CKvEmfExporter::HatchBulgePolygonPoints(const AcGePoint2dArray& vertices, const AcGeDoubleArray& bulges,
                                             std::vector<POINT>& points) const {
  // Each vertex opens a segment to the next, so the last one serves only as an end point and the
  // list has to repeat the first vertex there. A missing bulge counts as 0, a straight segment.
  for (int i = 0; i + 1 < vertices.length(); ++i) {
    const double bulge = i < bulges.length() ? bulges[i] : 0.0;
    if (std::fabs(bulge) < kStraightBulge)
      points.push_back(Round(vertices[i]));
    else
      SampleCircularArc(AcGeCircArc2d(vertices[i], vertices[i + 1], bulge), points);
  }
}

bool CKvEmfExporter::HatchEdgeLoopPoints(const AcGeVoidPointerArray& edges, const AcGeIntArray& types,
                                         std::vector<POINT>& points) const {
  for (int i = 0; i < edges.length() && i < types.length(); ++i) {
    switch (types[i]) {
      case AcDbHatch::kLine:
        // Only the start is added: the next edge brings the end point, and Polygon closes the last
        // edge.
        points.push_back(Round(static_cast<const AcGeLineSeg2d*>(edges[i])->startPoint()));
        break;
      case AcDbHatch::kCirArc:
        SampleCircularArc(*static_cast<const AcGeCircArc2d*>(edges[i]), points);
        break;
      case AcDbHatch::kEllArc:
        SampleEllipticArc(*static_cast<const AcGeEllipArc2d*>(edges[i]), points);
        break;
      default:  // a spline edge: the loop cannot be made into points
        // The empty list is the signal: DrawSolidHatch ignores the answer but refuses a loop
        // without points. Earlier contents go too, so callers should pass an empty list.
        points.clear();
        return false;
    }
  }
  return true;
}

void CKvEmfExporter::SampleCircularArc(const AcGeCircArc2d& arc, std::vector<POINT>& points) const {
  const AcGePoint2d center = arc.center();
  const AcGeVector2d radius = arc.startPoint() - center;
  const double sweep = Sweep(arc.startAng(), arc.endAng());
  const double turn = arc.isClockWise() ? -kSampleStep : kSampleStep;
  points.push_back(Round(center + radius));
  // Each point turns the start vector by k whole degrees, so rounding does not build up from point
  // to point. A sweep of 90° gives 91 points, and so does 90.5°; the line to the next point covers
  // the rest.
  for (int k = 1; k * kSampleStep <= sweep + kAngleTolerance; ++k) points.push_back(Round(center + Turned(radius, k * turn)));
}

void CKvEmfExporter::SampleEllipticArc(const AcGeEllipArc2d& arc, std::vector<POINT>& points) const {
  const AcGePoint2d center = arc.center();
  AcGePoint2d start;
  if (!arc.hasStartPoint(start)) return;
  const AcGeVector2d towardsStart = start - center;
  if (towardsStart.length() == 0.0) return;
  const AcGeVector2d radius = towardsStart.normal() * arc.majorRadius();
  const double sweep = Sweep(arc.startAng(), arc.endAng());
  const double turn = arc.isClockWise() ? -kSampleStep : kSampleStep;
  const AcGeVector2d major = arc.majorAxis().normal();
  const AcGeVector2d minor = arc.minorAxis().normal();
  const double a = arc.majorRadius(), b = arc.minorRadius();
  if (!(a > 0.0) || !(b > 0.0)) return;
  for (int k = 0; k * kSampleStep <= sweep + kAngleTolerance; ++k) {
    // Where the ray from the centre along the turned direction meets the ellipse, when that point lies
    // on the arc.
    const AcGeVector2d d = Turned(radius, k * turn).normal();
    // Solves (t·u)² + (t·v)² = 1 for the distance t. With a = 2, b = 1 and a direction of 45° from
    // the major axis, u is 0.354, v is 0.707 and t is 1.265, which gives the point (0.894, 0.894).
    const double u = d.dotProduct(major) / a, v = d.dotProduct(minor) / b;
    const double t = 1.0 / std::sqrt(u * u + v * v);
    // The arc's limits are ellipse parameters, not directions: the point at 45° in that example
    // has the parameter 63.4°. Each point is therefore checked by its parameter, raised by full
    // turns until it is not below the start.
    double parameter = std::atan2(v * t, u * t);
    while (parameter < arc.startAng()) parameter += kTwoPi;
    if (parameter > arc.startAng() + sweep + kAngleTolerance) continue;
    points.push_back(Round(center + d * t));
  }
}

// ---- Hatches --------------------------------------------------------------------------------------------

bool CKvEmfExporter::DrawSolidHatch(const AcDbHatch* hatch) {
  SetPenFromEntity(hatch);
  struct Loop {
    Adesk::Int32 type;
    std::vector<POINT> points;
  };
  std::vector<Loop> loops;
  for (int i = 0; i < hatch->numLoops(); ++i) {
    Loop loop{0, {}};
    AcGePoint2dArray vertices;
    AcGeDoubleArray bulges;
    AcGeVoidPointerArray edges;
    AcGeIntArray types;
    // The polyline flag picks the overload that reads vertices and bulges. If that read fails the
    // loop is tried as edges, and a loop that fails both ways is left out.
    if ((hatch->loopTypeAt(i) & AcDbHatch::kPolyline) != 0 &&
        hatch->getLoopAt(i, loop.type, vertices, bulges) == Acad::eOk) {
      if (bulges.isEmpty())
        HatchPolygonPoints(vertices, loop.points);
      else
        HatchBulgePolygonPoints(vertices, bulges, loop.points);
    } else if (hatch->getLoopAt(i, loop.type, edges, types) == Acad::eOk) {
      HatchEdgeLoopPoints(edges, types, loop.points);
    } else {
      continue;
    }
    // Returning before any drawing lets DrawEntity fall back to the pattern. A hatch with no loops
    // at all draws nothing and still answers true.
    if (loop.points.empty()) return false;
    loops.push_back(std::move(loop));
  }

  EmfSelection brushSelection(m_hDC, CreateSolidBrush(m_penColor));
  EmfSelection pen(m_hDC, CreatePen(PS_SOLID, 1, m_penColor));
  HBRUSH brush = static_cast<HBRUSH>(GetCurrentObject(m_hDC, OBJ_BRUSH));
  for (std::size_t i = 0; i < loops.size(); ++i) {
    const std::vector<POINT>& outer = loops[i].points;
    // Only the following loop's type is tested, so the first loop is taken as an outer one
    // whatever its own type.
    if (i + 1 >= loops.size() || loops[i + 1].type != kHoleLoopType) {
      Polygon(m_hDC, outer.data(), static_cast<int>(outer.size()));
      continue;
    }
    HRGN region = CreatePolygonRgn(outer.data(), static_cast<int>(outer.size()), WINDING);
    while (i + 1 < loops.size() && loops[i + 1].type == kHoleLoopType) {
      ++i;
      HRGN hole = CreatePolygonRgn(loops[i].points.data(), static_cast<int>(loops[i].points.size()), WINDING);
      // XOR cuts the hole out of the outer area, and a further loop inside that hole is filled
      // again as an island.
      if (region && hole) CombineRgn(region, region, hole, RGN_XOR);
      if (hole) DeleteObject(hole);
    }
    if (region) {
      FillRgn(m_hDC, region, brush);
      DeleteObject(region);
    }
  }
  return true;
}

void CKvEmfExporter::DrawPatternHatch(const AcDbHatch* hatch) {
  // A copy outside the drawing: the drawing's hatch is neither changed nor opened for write.
  std::unique_ptr<AcDbHatch> copy(AcDbHatch::cast(hatch->clone()));
  if (!copy) return;
  // A scale the hatch refuses (≤ 0 for wide pictures) leaves the hatch's own, which draws as well; the
  // pattern is a constant one.
  (void)copy->setPatternScale(m_dHatchScale);
  (void)copy->setPattern(AcDbHatch::kPreDefined, u"NET");
  (void)copy->setPatternScale(m_dHatchScale);
  // The pattern lines must be rebuilt after the changes of pattern and scale, since the pieces
  // exploded below come from them.
  if (copy->evaluateHatch() != Acad::eOk) return;
  AcDbVoidPtrArray pieces;
  if (copy->explode(pieces) != Acad::eOk) return;
  for (int i = 0; i < pieces.length(); ++i) {
    auto* piece = static_cast<AcDbEntity*>(pieces[i]);
    if (const auto* line = AcDbLine::cast(piece))
      DrawLine(line);
    else if (const auto* arc = AcDbArc::cast(piece))
      DrawArc(arc);
    // The pieces belong to the caller after the explode; those that are neither lines nor arcs are
    // deleted undrawn.
    delete piece;
  }
}
