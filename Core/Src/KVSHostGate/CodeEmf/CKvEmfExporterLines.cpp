// The metafile exporter's lines and curves: lines and arcs with the linetype's dashes, circles,
// ellipses and splines by sample points, polylines of straight segments.
#include "CodeEmf/CKvEmfExporter.h"
#include "CodeEmf/EmfSelection.h"

#include "EntCvt/CEntCvt.h"
#include "GateUtils/RealToInt.h"

#include <KvsDebug.h>
#include <KvGeL/KvGeCurves.h>
#include <KvTyp/KvTypGeometry.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// A dash this long or shorter is never drawn.
constexpr double kShortestDrawnDash = 0.9;
// More dash steps than this along one curve would flood the metafile: drawn solid.
constexpr double kMostDashSteps = 1.0e6;
// What is left of an arc's sweep below this is rounding, not a dash.
constexpr double kAngleTolerance = 1e-9;
// Sample points of an ellipse; the range of a spline's.
constexpr int kEllipsePoints = 50;
constexpr int kFewestSplinePoints = 100;
constexpr int kMostSplinePoints = 2000;

double DashPeriod(const double* dashes, std::uint32_t count) {
  double period = 0.0;
  for (std::uint32_t i = 0; i < count; ++i) period += std::fabs(dashes[i]);
  return period;
}

// Whether any dash is long enough to be drawn. Without one a dashed curve draws nothing, a zero
// period (which could not advance a walk) included.
bool AnyDrawnDash(const double* dashes, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i)
    if (std::fabs(dashes[i]) > kShortestDrawnDash) return true;
  return false;
}

}  // namespace

void CKvEmfExporter::DrawPointChain(const std::vector<AcGePoint3d>& points) {
  if (points.empty()) return;
  const POINT first = Round(points.front());
  MoveToEx(m_hDC, first.x, first.y, nullptr);
  for (std::size_t i = 1; i < points.size(); ++i) {
    const POINT p = Round(points[i]);
    LineTo(m_hDC, p.x, p.y);
  }
}

// ---- Lines ----------------------------------------------------------------------------------------------

void CKvEmfExporter::DrawDashedSegment(const AcGePoint3d& start, const AcGePoint3d& end) {
  const double length = start.distanceTo(end);
  if (m_nDashes != 0 && !AnyDrawnDash(m_pDashes, m_nDashes)) return;
  const double period = DashPeriod(m_pDashes, m_nDashes);
  if (m_nDashes == 0 || length == 0.0 || length / period > kMostDashSteps) {
    const POINT a = Round(start), b = Round(end);
    MoveToEx(m_hDC, a.x, a.y, nullptr);
    LineTo(m_hDC, b.x, b.y);
    return;
  }
  const AcGeVector3d direction = (end - start) / length;
  bool draw = m_pDashes[0] > 0.0;
  double sum = 0.0;
  AcGePoint3d current = start;
  for (std::uint32_t i = 0; sum < length; i = (i + 1) % m_nDashes) {
    const double dash = std::fabs(m_pDashes[i]);
    sum += dash;
    const AcGePoint3d next = sum >= length ? end : current + direction * dash;
    if (draw && dash > kShortestDrawnDash) {
      const POINT a = Round(current), b = Round(next);
      MoveToEx(m_hDC, a.x, a.y, nullptr);
      LineTo(m_hDC, b.x, b.y);
      draw = false;
    } else {
      draw = true;
    }
    current = next;
  }
}

void CKvEmfExporter::DrawLine(const AcDbLine* line) {
  SetPenFromEntity(line);
  EmfSelection pen(m_hDC, MakeEntityPen());
  DrawDashedSegment(line->startPoint(), line->endPoint());
}

// ---- Arcs and circles -----------------------------------------------------------------------------------

void CKvEmfExporter::DrawDashedArc(const AcGePoint3d& center, double radius, double a0, double a1) {
  const POINT c = Round(center);
  const DWORD r = static_cast<DWORD>(std::max(0, KvRealToInt32(radius * m_dScale)));
  auto pointAt = [&](double angle) {
    return Round(center + AcGeVector3d(std::cos(angle), std::sin(angle), 0.0) * radius);
  };
  const double sweep = a1 - a0;
  if (m_nDashes != 0 && !AnyDrawnDash(m_pDashes, m_nDashes)) return;
  const double period = DashPeriod(m_pDashes, m_nDashes);
  if (m_nDashes == 0 || radius == 0.0 || sweep * radius / period > kMostDashSteps) {
    const POINT p = pointAt(a1);
    MoveToEx(m_hDC, p.x, p.y, nullptr);
    AngleArc(m_hDC, c.x, c.y, r, static_cast<FLOAT>((kTwoPi - a1) * kDegreesPerRadian),
             static_cast<FLOAT>(sweep * kDegreesPerRadian));
    return;
  }
  bool draw = m_pDashes[0] > 0.0;
  double angle = a1, rest = sweep;
  for (std::uint32_t i = 0; rest > kAngleTolerance; i = (i + 1) % m_nDashes) {
    const double dash = std::fabs(m_pDashes[i]);
    const double step = std::min(dash / radius, rest);
    if (draw && dash > kShortestDrawnDash) {
      const double at = std::fmod(angle, kTwoPi);
      const POINT p = pointAt(at);
      MoveToEx(m_hDC, p.x, p.y, nullptr);
      AngleArc(m_hDC, c.x, c.y, r, static_cast<FLOAT>((kTwoPi - at) * kDegreesPerRadian),
               static_cast<FLOAT>(step * kDegreesPerRadian));
      draw = false;
    } else {
      draw = true;
    }
    angle -= step;
    rest -= step;
  }
}

void CKvEmfExporter::DrawArc(const AcDbArc* arc) {
  SetPenFromEntity(arc);
  EmfSelection pen(m_hDC, MakeEntityPen());
  double a0 = arc->startAngle(), a1 = arc->endAngle();
  if (a0 > a1) a1 += kTwoPi;
  DrawDashedArc(arc->center(), arc->radius(), a0, a1);
}

void CKvEmfExporter::DrawCircle(const AcDbCircle* circle) {
  SetPenFromEntity(circle);
  EmfSelection pen(m_hDC, MakeEntityPen());
  DrawDashedArc(circle->center(), circle->radius(), 0.0, kTwoPi);
}

// ---- Ellipses and splines -------------------------------------------------------------------------------

void CKvEmfExporter::DrawEllipse(const AcDbEllipse* ellipse) {
  SetPenFromEntity(ellipse);
  EmfSelection pen(m_hDC, MakeEntityPen());
  KvsEntityGeometry geometry;
  if (FAILED(CEntCvt::GetEntityGeometry(geometry, ellipse)) ||
      geometry.geometryType() != KvsEntityGeometry::kEllipArc)
    return;
  const KvGeEllipArc3d& arc = geometry.elliparc();
  std::vector<KvGePoint3d> samples;
  arc.samplePoints(kEllipsePoints - 1, samples);
  if (samples.empty()) return;
  if (arc.isClosed()) samples.push_back(samples.front());
  std::vector<AcGePoint3d> points;
  for (const KvGePoint3d& p : samples) points.emplace_back(p.x, p.y, p.z);
  DrawPointChain(points);
}

HRESULT SplineToNurbCurve(const AcDbSpline* pS, KvGeNurbCurve3d& curve) {
  if (!pS) return E_POINTER;
  if (pS->numFitPoints() > 0) {
    AcGePoint3dArray fitPoints;
    int degree = 0;
    double fitTolerance = 0.0;
    Adesk::Boolean tangentsExist = false;
    AcGeVector3d startTangent, endTangent;
    RETERRIF(Acad::eOk != pS->getFitData(fitPoints, degree, fitTolerance, tangentsExist, startTangent, endTangent),
             E_FAIL);
    if (fitTolerance <= 0.0) fitTolerance = 1e-6;
    std::vector<KvGePoint3d> points;
    for (const AcGePoint3d& p : fitPoints.items()) points.emplace_back(p.x, p.y, p.z);
    curve.set(degree, {}, {});
    const KvGeVector3d start(startTangent.x, startTangent.y, startTangent.z);
    const KvGeVector3d end(endTangent.x, endTangent.y, endTangent.z);
    curve.setFitData(points, fitTolerance, tangentsExist, start, end);
  } else {
    int degree = 0;
    Adesk::Boolean rational = false, closed = false, periodic = false;
    AcGePoint3dArray controlPoints;
    AcGeDoubleArray knots, weights;
    double controlPtTol = 0.0, knotTol = 0.0;
    RETERRIF(Acad::eOk != pS->getNurbsData(degree, rational, closed, periodic, controlPoints, knots, weights,
                                           controlPtTol, knotTol),
             E_FAIL);
    std::vector<KvGePoint3d> points;
    for (const AcGePoint3d& p : controlPoints.items()) points.emplace_back(p.x, p.y, p.z);
    curve.set(degree, knots.items(), points, rational ? weights.items() : std::vector<double>{}, periodic);
    curve.setKnotTolerance(1e-9);
  }
  if (pS->isClosed() && !curve.isClosed()) curve.value().makeClosed();
  return S_OK;
}

void CKvEmfExporter::DrawSpline(const AcDbSpline* spline) {
  SetPenFromEntity(spline);
  EmfSelection pen(m_hDC, MakeEntityPen());
  KvGeNurbCurve3d curve;
  if (FAILED(SplineToNurbCurve(spline, curve))) return;
  const int defining = spline->numFitPoints() > 0 ? spline->numFitPoints() : spline->numControlPoints();
  int count = 10 * defining;
  if (count < 99) count = kFewestSplinePoints;
  if (count > 2001) count = kMostSplinePoints;
  std::vector<KvGePoint3d> samples;
  curve.samplePoints(count - 1, samples);
  if (samples.empty()) return;
  if (spline->isClosed()) samples.push_back(samples.front());
  std::vector<AcGePoint3d> points;
  for (const KvGePoint3d& p : samples) points.emplace_back(p.x, p.y, p.z);
  DrawPointChain(points);
}

// ---- Polylines ------------------------------------------------------------------------------------------

void CKvEmfExporter::DrawPolyline(const AcDbPolyline* polyline) {
  SetPenFromEntity(polyline);
  double width = 0.0;
  if (polyline->getConstantWidth(width) == Acad::eOk) m_penWidth = KvRealToInt32(width);
  std::vector<POINT> points;
  for (unsigned i = 0; i < polyline->numVerts(); ++i) {
    AcGePoint3d vertex;
    if (polyline->getPointAt(i, vertex) == Acad::eOk) points.push_back(Trunc(vertex));
  }
  if (polyline->isClosed() && !points.empty()) points.push_back(points.front());
  EmfSelection pen(m_hDC, MakeEntityPen());
  Polyline(m_hDC, points.data(), static_cast<int>(points.size()));
}
