// The geometry list: its box, transform, nearest item and equality.
#include <KvTyp/KvTypGeometry.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

double SegmentDistance(const KvGePoint3d& point, const KvGePoint3d& start, const KvGePoint3d& end) {
  const KvGeVector3d d = end - start;
  double t = d.isZeroLength() ? 0.0 : (point - start).dotProduct(d) / d.lengthSqrd();
  t = std::min(std::max(t, 0.0), 1.0);
  return point.distanceTo(start + d * t);
}

// The exact distance to a polyline of straight segments only; negative when it has another kind.
double StraightPolylineDistance(const kvsPline3d& polyline, const KvGePoint3d& point) {
  const int segments = polyline.numSegments();
  if (segments == 0) return -1.0;
  double best = std::numeric_limits<double>::max();
  for (int i = 0; i < segments; ++i) {
    if (polyline.segmentType(i) != kvsPline3d::kLineSeg || polyline.bulgeAt(i) != 0.0) return -1.0;
    const int next = (i + 1) % polyline.numVerts();
    best = std::min(best, SegmentDistance(point, polyline.vertexAt(i), polyline.vertexAt(next)));
  }
  return best;
}

// The distance from the point to the item: curves by sampling, other kinds by their box's nearest
// point; negative when the item has nothing to measure.
double DistanceTo(const KvsEntityGeometry& item, const KvGePoint3d& point) {
  if (item.geometryType() == KvsEntityGeometry::kPoint || item.geometryType() == KvsEntityGeometry::kPoint2)
    return point.distanceTo(item.point());
  if (const KvGeCurve3d* curve = item.asCurve()) {
    // Segments and straight polylines exactly, so that equally near items measure equal.
    if (curve->type() == KvGe::kLineSeg3d) {
      const auto& segment = static_cast<const KvGeLineSeg3d&>(*curve);
      return SegmentDistance(point, segment.startPoint(), segment.endPoint());
    }
    if (const auto* polyline = dynamic_cast<const kvsPline3d*>(curve)) {
      const double distance = StraightPolylineDistance(*polyline, point);
      if (distance >= 0.0) return distance;
    }
    std::vector<KvGePoint3d> samples;
    curve->samplePoints(128, samples);
    if (samples.empty()) {  // an infinite line or ray: the foot of the perpendicular
      const auto& line = static_cast<const KvGeLine3d&>(*curve);
      const KvGeVector3d d = line.direction();
      double t = d.isZeroLength() ? 0.0 : (point - line.pointOnLine()).dotProduct(d) / d.lengthSqrd();
      if (curve->type() == KvGe::kRay3d && t < 0.0) t = 0.0;
      return point.distanceTo(line.evalPoint(t));
    }
    double best = std::numeric_limits<double>::max();
    for (const KvGePoint3d& p : samples) best = std::min(best, point.distanceTo(p));
    return best;
  }
  const kvsBoundBlock block = item.getBoundBlock();
  if (!block.isValid()) return -1.0;
  KvGePoint3d low;
  KvGePoint3d high;
  block.getMinMaxPoints(low, high);
  KvGePoint3d nearest;
  for (unsigned k = 0; k < 3; ++k) nearest[k] = std::min(std::max(point[k], low[k]), high[k]);
  return point.distanceTo(nearest);
}

}  // namespace

kvsBoundBlock kvsGeomEntArray::getBoundBlock(std::int32_t flags) const {
  (void)flags;
  kvsBoundBlock block;
  for (int i = 0; i < GetSize(); ++i) block.extend((*this)[i].getBoundBlock());
  return block;
}

void kvsGeomEntArray::transformBy(const KvGeMatrix3d& matrix) {
  for (int i = 0; i < GetSize(); ++i) (*this)[i].transformBy(matrix);
}

int kvsGeomEntArray::getNearestEnt(const KvGePoint3d& point, double* distance) const {
  int best = -1;
  double bestDistance = std::numeric_limits<double>::max();
  for (int i = 0; i < GetSize(); ++i) {
    const double itemDistance = DistanceTo((*this)[i], point);
    if (itemDistance < 0.0 || itemDistance >= bestDistance) continue;
    bestDistance = itemDistance;
    best = i;
  }
  if (distance) *distance = best < 0 ? -1.0 : bestDistance;
  return best;
}

bool kvsGeomEntArray::operator==(const kvsGeomEntArray& other) const {
  if (GetSize() != other.GetSize()) return false;
  for (int i = 0; i < GetSize(); ++i)
    if ((*this)[i] != other[i]) return false;
  return true;
}
