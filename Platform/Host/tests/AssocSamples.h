// Entities the associative tests constrain and number: new, not in a database; the caller owns them.
#pragma once

#include <Host/AcDbCurves.h>
#include <Host/AcDbPolyline.h>

namespace kvs::testing::host {

// A straight segment, then a half circle to the left (bulge 1), then back to the start when closed.
inline AcDbPolyline* AssocSamplePolyline(bool closed) {
  auto* polyline = new AcDbPolyline();
  polyline->addVertexAt(0, AcGePoint2d(0, 0));
  polyline->addVertexAt(1, AcGePoint2d(10, 0), 1.0);
  polyline->addVertexAt(2, AcGePoint2d(10, 10));
  polyline->setClosed(closed);
  return polyline;
}

// A spline through four fit points.
inline AcDbSpline* AssocSampleSpline() {
  AcGePoint3dArray fit;
  for (const AcGePoint3d& p : {AcGePoint3d(0, 0, 0), AcGePoint3d(3, 2, 0), AcGePoint3d(6, -1, 0), AcGePoint3d(9, 0, 0)})
    fit.append(p);
  return new AcDbSpline(fit);
}

}  // namespace kvs::testing::host
