// Triangles and curves: circular and elliptical arcs, NURBS curves sampled into polylines, and curves by
// their type.
#include "KVSEntity/KvDrawers.h"

#include "KVSEntity/KvDrawerState.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// A polyline primitive through the points (none for an empty list).
void DrawPoints(AcGiCommonDraw* draw, const std::vector<KvGePoint3d>& points) {
  if (points.empty()) return;
  std::vector<AcGePoint3d> hostPoints;
  hostPoints.reserve(points.size());
  for (const KvGePoint3d& point : points) hostPoints.push_back(kv2ac(point));
  draw->rawGeometry()->polyline(static_cast<Adesk::UInt32>(hostPoints.size()), hostPoints.data());
}

}  // namespace

void KvDrawTriangle(const kvsTriangle& triangle, AcGiCommonDraw* draw, bool filled) {
  if (!draw) return;
  AcGePoint3d* points = KvTheDrawerState().triangle;
  for (int i = 0; i < 3; ++i) points[i] = kv2ac(triangle.points[i]);
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  const AcGiFillType found = traits.fillType();
  traits.setFillType(filled ? kAcGiFillAlways : kAcGiFillNever);
  static const Adesk::Int32 faces[] = {3, 0, 1, 2};
  KvShellMarkDrawn(draw, 3, points, 4, faces, nullptr, nullptr, nullptr, nullptr, true);
  traits.setFillType(found);
}

void KvDrawCircArc(const KvGeCircArc3d& arc, AcGiCommonDraw* draw) {
  if (!draw) return;
  draw->subEntityTraits().setFillType(kAcGiFillNever);
  AcGiGeometry* geometry = draw->rawGeometry();
  if (arc.isClosed()) {
    geometry->circle(kv2ac(arc.center()), arc.radius(), kv2ac(arc.normal()));
    return;
  }
  geometry->circularArc(kv2ac(arc.center()), arc.radius(), kv2ac(arc.normal()),
                        kv2ac(arc.startPoint() - arc.center()), arc.endAng() - arc.startAng(),
                        kAcGiArcSimple);
}

void KvDrawEllipticalArc(const KvGeEllipArc3d& arc, AcGiCommonDraw* draw) {
  if (!draw) return;
  // The host turns the normal's perpendicular vector by the tilt, counter-clockwise about the normal, to
  // find the major axis; the tilt is that angle.
  const KvGeVector3d normal = arc.normal();
  const KvGeVector3d reference = normal.perpVector().normal();
  const KvGeVector3d& major = arc.majorAxis();
  const double tilt =
      std::atan2(reference.crossProduct(major).dotProduct(normal), reference.dotProduct(major));
  draw->rawGeometry()->ellipticalArc(kv2ac(arc.center()), kv2ac(normal), arc.majorRadius(), arc.minorRadius(),
                                     arc.startAng(), arc.endAng(), tilt, kAcGiArcSimple);
}

void KvDrawSpline(const KvGeNurbCurve3d& curve, AcGiCommonDraw* draw) {
  if (!draw) return;
  KvGeInterval interval;
  curve.getInterval(interval);
  if (!interval.isBoundedBelow() || !interval.isBoundedAbove()) return;
  std::vector<KvGePoint3d> points;
  if (curve.numControlPoints() == 0) {
    // A curve held by fit data alone runs through its fit points as chords.
    double tolerance = 0.0;
    bool tangents = false;
    KvGeVector3d startTangent, endTangent;
    curve.getFitData(points, tolerance, tangents, startTangent, endTangent);
    return DrawPoints(draw, points);
  }
  const double deviation = draw->deviation(kAcGiMaxDevForCurve, kv2ac(curve.controlPointAt(0)));
  std::vector<double> params;
  if (curve.value().samplePoints(interval.lowerBound(), interval.upperBound(), deviation, points, params) !=
      kvs::standin::GeNurbsStatus::kOk)
    return;
  DrawPoints(draw, points);
}

void KvDrawCurve(const KvGeCurve3d* pCurve, AcGiCommonDraw* draw) {
  RETERRIF3VOID(!pCurve, E_POINTER);
  if (!draw) return;
  switch (pCurve->type()) {
    case KvGe::kCircArc3d:
      return KvDrawCircArc(static_cast<const KvGeCircArc3d&>(*pCurve), draw);
    case KvGe::kEllipArc3d:
      return KvDrawEllipticalArc(static_cast<const KvGeEllipArc3d&>(*pCurve), draw);
    // A NURBS curve (a composite's piece, most often) is sampled as the spline drawer samples it.
    case KvGe::kNurbCurve3d:
      return KvDrawSpline(static_cast<const KvGeNurbCurve3d&>(*pCurve), draw);
    case KvGe::kLineSeg3d: {
      const auto& line = static_cast<const KvGeLineSeg3d&>(*pCurve);
      const AcGePoint3d ends[2] = {kv2ac(line.startPoint()), kv2ac(line.endPoint())};
      draw->rawGeometry()->polyline(2, ends);
      return;
    }
    case KvGe::kCompositeCrv3d: {
      std::vector<KvGeCurve3d*> pieces;
      static_cast<const KvGeCompositeCrv3d&>(*pCurve).getCurveList(pieces);
      for (KvGeCurve3d* piece : pieces) {
        KvDrawCurve(piece, draw);
        delete piece;
      }
      return;
    }
    // The platform polyline is a chain of curves as a composite is: each segment in order.
    case KvGe::kPline3d: {
      const auto& polyline = static_cast<const kvsPline3d&>(*pCurve);
      for (int i = 0; i < polyline.numSegments(); ++i) {
        const std::unique_ptr<KvGeCurve3d> segment(polyline.getSegmentCurve(i));
        KvDrawCurve(segment.get(), draw);
      }
      return;
    }
    default:
      return;
  }
}
