// Small platform contours and host loops shared by the hatch and wipeout conversion tests.
#pragma once

#include <KvTyp/KvTypGeometry.h>

#include <Host/AcDbHatch.h>

#include <initializer_list>
#include <vector>

namespace kvs::testing::gate {

// A contour in the XY plane through the points (bulges by place, missing ones 0).
inline kvsPline3d Contour(std::initializer_list<KvGePoint3d> points, std::initializer_list<double> bulges = {},
                          bool closed = false, std::int32_t userData = 0) {
  kvsPline3d contour;
  auto bulge = bulges.begin();
  for (const KvGePoint3d& point : points) contour.addVertex(point, bulge != bulges.end() ? *bulge++ : 0.0);
  contour.setClosed(closed);
  contour.setUserData(userData);
  return contour;
}

// A SOLID hatch item over the closed square (0,0)-(4,4) in the fill colour.
inline KvsEntityGeometry SolidSquare(DWORD fill) {
  kvsHatch hatch;
  hatch.contours.Add(
      Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(4, 0, 0), KvGePoint3d(4, 4, 0), KvGePoint3d(0, 4, 0)}, {}, true));
  hatch.patternName = KvsStringW(u"SOLID");
  hatch.fillColor = fill;
  return KvsEntityGeometry(hatch);
}

// The closed contour (2,0) → (-2,0) along the upper half of the ellipse of radii 2 and 1, back by a line.
inline kvsPline3d EllipseContour(std::int32_t userData = 0) {
  kvsPline3d contour = Contour({KvGePoint3d(2, 0, 0), KvGePoint3d(-2, 0, 0)}, {}, true, userData);
  contour.setSegmentCurve(0, KvGeEllipArc3d(KvGePoint3d(0, 0, 0), KvGeVector3d(1, 0, 0), KvGeVector3d(0, 1, 0),
                                            2.0, 1.0, 0.0, 3.141592653589793));
  return contour;
}

// A cubic held by fit data alone: (0,0) → (1,1) → (2,0), tolerance 0.01, end tangents (1,1) and (1,-1).
inline KvGeNurbCurve3d FitCurve() {
  KvGeNurbCurve3d curve;
  curve.set(3, {}, {});
  curve.setFitData({KvGePoint3d(0, 0, 0), KvGePoint3d(1, 1, 0), KvGePoint3d(2, 0, 0)}, 0.01, true,
                   KvGeVector3d(1, 1, 0), KvGeVector3d(1, -1, 0));
  return curve;
}

// A rational quadratic arch (0,0) → (2,0) over the control point (1,2), knot tolerance 1e-6.
inline KvGeNurbCurve3d ControlCurve() {
  KvGeNurbCurve3d curve(2, {0, 0, 0, 1, 1, 1}, {KvGePoint3d(0, 0, 0), KvGePoint3d(1, 2, 0), KvGePoint3d(2, 0, 0)},
                        {1.0, 0.5, 1.0});
  curve.setKnotTolerance(1e-6);
  return curve;
}

// The closed contour (0,0) → (2,0) along the curve, back by a line.
inline kvsPline3d CurveContour(const KvGeNurbCurve3d& curve, std::int32_t userData = 0) {
  kvsPline3d contour = Contour({KvGePoint3d(0, 0, 0), KvGePoint3d(2, 0, 0)}, {}, true, userData);
  contour.setSegmentCurve(0, curve);
  return contour;
}

// Host edge arrays from curves the hatch is to take.
inline AcGeVoidPointerArray Edges(std::initializer_list<AcGeCurve2d*> curves) {
  AcGeVoidPointerArray edges;
  for (AcGeCurve2d* curve : curves) edges.append(curve);
  return edges;
}
inline AcGeIntArray EdgeTypes(std::initializer_list<int> types) {
  AcGeIntArray result;
  for (int type : types) result.append(type);
  return result;
}
inline AcGePoint2dArray Points2d(std::initializer_list<AcGePoint2d> points) {
  AcGePoint2dArray result;
  for (const AcGePoint2d& point : points) result.append(point);
  return result;
}
inline AcGeDoubleArray Doubles(std::initializer_list<double> values) {
  AcGeDoubleArray result;
  for (double value : values) result.append(value);
  return result;
}

}  // namespace kvs::testing::gate
