// Platform contours as wipeout clip boundaries.
#include "EntCvt/ConvertWipeout.h"

#include "EntCvt/CEntCvtFillers.h"

#include <KvsDebug.h>

#include <Host/AcDbWipeout.h>

#include <algorithm>

namespace {

// The largest side of the contour's box.
double LargestSide(const kvsPline3d& contour) {
  const kvsBoundBlock block = contour.boundBlock();
  if (!block.isValid()) return 0.0;
  KvGePoint3d low;
  KvGePoint3d high;
  block.getMinMaxPoints(low, high);
  return std::max({high.x - low.x, high.y - low.y, high.z - low.z});
}

}  // namespace

HRESULT ConvertWipeout(AcDbWipeout* pWipeout, const kvsPline3d& contour, double deviation) {
  RETERRIF(!pWipeout, E_INVALIDARG);
  AcGePoint2dArray acpoints;
  const bool straight = !contour.hasArcs() && !contour.hasEllipses() && !contour.hasSplines();
  if (straight) {
    // The vertices without a last one that repeats the first: a ring is counted before it is closed, so
    // two points closed by the first do not pass as a boundary.
    for (int i = 0; i < contour.numVerts(); ++i) {
      const KvGePoint3d vertex = contour.vertexAt(i);
      acpoints.append(AcGePoint2d(vertex.x, vertex.y));
    }
    if (acpoints.length() > 1 && acpoints.first().isEqualTo(acpoints.last())) acpoints.removeLast();
  } else {
    // A deviation of 0 asks for one from the contour's size; the sampler refuses one that is not above
    // 0 (a contour of no size), which leaves no points.
    if (deviation == 0.0) deviation = LargestSide(contour) / 400.0;
    KvGeInterval interval;
    contour.getInterval(interval);
    KvsArray<KvGePoint3d> samples;
    KvsArray<double> params;
    if (contour.getSamplePoints(interval.lowerBound(), interval.upperBound(), deviation, samples, params))
      for (int i = 0; i < samples.GetSize(); ++i) acpoints.append(AcGePoint2d(samples[i].x, samples[i].y));
  }
  RETERRIF(acpoints.length() < 3, E_FAIL);
  if (straight) acpoints.append(acpoints.first());

  AcGePoint2d corner(1.7e307, 1.7e307);
  for (const AcGePoint2d& point : acpoints.items()) {
    corner.x = std::min(corner.x, point.x);
    corner.y = std::min(corner.y, point.y);
  }
  double scale = 1.0;
  // A boundary of no extent (or not finite) cannot be fitted: a wipeout clipped in world units would be
  // wrong, so the refusal is the answer.
  RETERRIF(AcDbWipeout::fitPointsToImage(acpoints, corner, scale) != Acad::eOk, E_FAIL);
  // A boundary or frame the host refuses leaves the wipeout as it was.
  return kvs::gate::WriteChecked(pWipeout, [&](AcDbWipeout& w) {
    return w.setClipBoundary(AcDbRasterImage::kPoly, acpoints) == Acad::eOk &&
           w.setOrientation(AcGePoint3d(corner.x, corner.y, 0.0), AcGeVector3d::kXAxis * scale,
                            AcGeVector3d::kYAxis * scale);
  });
}
