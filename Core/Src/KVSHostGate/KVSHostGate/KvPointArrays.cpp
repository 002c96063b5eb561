// Point and point-array conversions between the host's and the platform's 2D forms.
#include "KVSHostGate/KvPointArrays.h"

// Copies coordinates between host and platform points, dropping z for 2D results and setting it to
// 0 for 3D ones.
KvGePoint2d KvPoint2dOf(const AcGePoint3d& point) {
  return KvGePoint2d(point.x, point.y);
}

void KvToHostPoints(const KvsArray<KvGePoint2d>& points, AcGePoint2dArray& result) {
  const int count = static_cast<int>(points.GetSize());
  result.setLogicalLength(count);
  // Three points give i = 2, 1, 0; an empty array starts at -1 and copies nothing.
  for (int i = count - 1; i >= 0; --i) result[i] = AcGePoint2d(points[i].x, points[i].y);
}

void KvFromHostPoints(const AcGePoint2dArray& points, KvsArray<KvGePoint3d>& result) {
  const int count = points.length();
  result.SetSize(count);
  for (int i = count - 1; i >= 0; --i) result[i] = KvGePoint3d(points[i].x, points[i].y, 0.0);
}
