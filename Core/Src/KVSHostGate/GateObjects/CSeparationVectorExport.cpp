// CSeparationVectorExport: reported items to platform geometry.
#include "GateObjects/CSeparationVectorExport.h"

#include <KvGeL/KvGe.h>
#include <Windows/Strings.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EntityMonitor/KvMonitorFunctions.h"

// Turns each reported line, arc, circle or text into one platform geometry item and adds it to the
// list given at construction. Lines, arcs and circles are built flat at z 0 and go through append,
// which sets line weight and colour; text sets its colour and adds itself, since its report
// carries no width. Without a list each of these reports answers 0 before reading its arguments.
// The width conversion clamps before it casts: 250 gives 2, -250 gives -2.
std::int32_t KvVectorWidthToLineWeight(double width) {
  const double weight = width / 100.0;
  // NaN fails both comparisons below and would reach the cast, where the result is undefined.
  if (std::isnan(weight)) return 0;
  if (weight >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (weight <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(weight);
}

int CSeparationVectorExport::queryType(const std::type_info& type, void** out) {
  if (type != typeid(ISeparationVectorExport) && type != typeid(IQXUnknown)) return 0;
  // A null out is allowed: the caller then learns only whether the type is supported.
  if (out) *out = static_cast<ISeparationVectorExport*>(this);
  return 1;
}

// Dereferences m_pList untested, so a caller must have checked it first, as the three curve
// reports do.
int CSeparationVectorExport::append(KvsEntityGeometry& item, double width, int colour) {
  item.setLineWeight(KvVectorWidthToLineWeight(width));
  item.setColor(static_cast<DWORD>(colour));
  m_pList->Add(item);
  return 1;
}

int CSeparationVectorExport::exportLine(const double* start, const double* end, double width, int, int,
                                        int colour) {
  if (!m_pList) return 0;
  KvsEntityGeometry item(KvGeLineSeg3d(KvGePoint3d(start[0], start[1], 0.0), KvGePoint3d(end[0], end[1], 0.0)));
  return append(item, width, colour);
}

int CSeparationVectorExport::exportArc(const double* centre, double radius, const double* start, const double* end,
                                       double width, int, int, int colour) {
  if (!m_pList) return 0;
  // Only the direction of start and end from the centre counts; their distance is ignored and the
  // arc takes the reported radius. atan2 answers from -π to π, so a start straight below the
  // centre comes out as -π/2 and is normalized to 3π/2.
  const double startAngle = KvNormalizeAngle(std::atan2(start[1] - centre[1], start[0] - centre[0]));
  const double endAngle = KvNormalizeAngle(std::atan2(end[1] - centre[1], end[0] - centre[0]));
  KvsEntityGeometry item(KvGeCircArc3d(KvGePoint3d(centre[0], centre[1], 0.0), KvGeVector3d::kZAxis,
                                       KvGeVector3d::kXAxis, radius, startAngle, endAngle));
  return append(item, width, colour);
}

int CSeparationVectorExport::exportCircle(const double* centre, double radius, double width, int, int, int colour) {
  if (!m_pList) return 0;
  KvsEntityGeometry item(KvGeCircArc3d(KvGePoint3d(centre[0], centre[1], 0.0), KvGeVector3d::kZAxis, radius));
  return append(item, width, colour);
}

int CSeparationVectorExport::exportText(const double* point, double, double angle, const char* text, int, int,
                                        int colour) {
  if (!m_pList) return 0;
  KvsStringW wide;
  if (text && *text) {
    // The length -1 makes the count include the terminating null, so the buffer ends up
    // terminated. A count of 0 means the conversion failed; the item is then still added, with an
    // empty string.
    const int units = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (units > 0) {
      std::vector<WCHAR> buffer(static_cast<std::size_t>(units));
      MultiByteToWideChar(CP_ACP, 0, text, -1, buffer.data(), units);
      wide = KvsStringW(buffer.data());
    }
  }
  // The angle is in radians and becomes a unit direction: 0 gives (1, 0, 0), π/2 gives (0, 1, 0)
  // up to rounding.
  const kvsText record(wide, KvGePoint3d(point[0], point[1], 0.0),
                       KvGeVector3d(std::cos(angle), std::sin(angle), 0.0), KvsStringW(), 0.0,
                       kvsText::kObliqueFromStyle, 0.0);
  KvsEntityGeometry item(record);
  item.setColor(static_cast<DWORD>(colour));
  m_pList->Add(item);
  return 1;
}
