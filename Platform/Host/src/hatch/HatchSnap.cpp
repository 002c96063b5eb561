// The hatch's nearest snap point per loop.
#include <Host/AcDbHatch.h>

#include "hatch/HatchTrace.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

AcGePoint2d NearestOnSegment(const kvs::standin::host::HatchSegment& segment, const AcGePoint2d& point) {
  const AcGeVector2d along = segment.second - segment.first;
  const double length2 = along.x * along.x + along.y * along.y;
  if (!(length2 > 0.0)) return segment.first;
  const AcGeVector2d toPoint = point - segment.first;
  const double t = std::clamp((toPoint.x * along.x + toPoint.y * along.y) / length2, 0.0, 1.0);
  return segment.first + along * t;
}

}  // namespace

Acad::ErrorStatus AcDbHatch::getOsnapPoints(AcDb::OsnapMode mode, Adesk::IntPtr gsSelectionMark,
                                            const AcGePoint3d& pickPoint, const AcGePoint3d&, const AcGeMatrix3d&,
                                            AcGePoint3dArray& snapPoints, AcGeIntArray&) const {
  if (mode != AcDb::kOsModeNear) return Acad::eNotImplementedYet;
  if (gsSelectionMark < 1 || gsSelectionMark > static_cast<Adesk::IntPtr>(m_data.loops.size()))
    return Acad::eInvalidInput;
  std::vector<kvs::standin::host::HatchSegment> segments;
  const Loop& loop = m_data.loops[static_cast<std::size_t>(gsSelectionMark - 1)];
  if (kvs::standin::host::TraceHatchLoop(loop, segments) != Acad::eOk || segments.empty())
    return Acad::eInvalidInput;
  const AcGePoint2d pick(pickPoint.x, pickPoint.y);
  AcGePoint2d best = NearestOnSegment(segments.front(), pick);
  double bestDistance = (best - pick).length();
  for (const auto& segment : segments) {
    const AcGePoint2d candidate = NearestOnSegment(segment, pick);
    const double distance = (candidate - pick).length();
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  snapPoints.append(AcGePoint3d(best.x, best.y, 0.0));
  return Acad::eOk;
}
