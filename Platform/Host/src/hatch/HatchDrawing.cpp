// The hatch drawing itself and its explode: a solid or gradient fill as one filled shell of its loops,
// a pattern as its lines.
#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcGi.h>

#include "hatch/HatchTrace.h"

#include <cstdlib>
#include <vector>

using kvs::standin::host::HatchSegment;

namespace {

// True when the point lies inside the closed outline (even-odd, a ray towards +x).
bool Inside(const AcGePoint2d& point, const std::vector<AcGePoint2d>& outline) {
  bool inside = false;
  const std::size_t n = outline.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const AcGePoint2d& a = outline[i];
    const AcGePoint2d& b = outline[j];
    if ((a.y > point.y) != (b.y > point.y) && point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

// The loops as outlines of at least three distinct corners (others are left out); false when a loop
// cannot be traced.
bool Outlines(const std::vector<AcDbHatch::Loop>& loops, std::vector<std::vector<AcGePoint2d>>& outlines) {
  for (const AcDbHatch::Loop& loop : loops) {
    std::vector<HatchSegment> segments;
    if (kvs::standin::host::TraceHatchLoop(loop, segments) != Acad::eOk) return false;
    // A vertex repeated at once (a closing vertex equal to the first) adds no corner.
    std::vector<AcGePoint2d> outline;
    for (const HatchSegment& segment : segments)
      if (outline.empty() || !outline.back().isEqualTo(segment.first)) outline.push_back(segment.first);
    while (outline.size() > 1 && outline.back().isEqualTo(outline.front())) outline.pop_back();
    if (outline.size() >= 3) outlines.push_back(std::move(outline));
  }
  return true;
}

}  // namespace

Adesk::Boolean AcDbHatch::subWorldDraw(AcGiWorldDraw* draw) {
  AcGiWorldGeometry& geometry = draw->geometry();
  if (!isSolidFill() && !isGradient()) {
    std::vector<AcGePoint2d> starts, ends;
    if (computeLines(starts, ends) != Acad::eOk) return Adesk::kTrue;
    for (std::size_t i = 0; i < starts.size(); ++i) {
      const AcGePoint3d points[2] = {AcGePoint3d(starts[i].x, starts[i].y, 0.0),
                                     AcGePoint3d(ends[i].x, ends[i].y, 0.0)};
      geometry.polyline(2, points);
    }
    return Adesk::kTrue;
  }

  std::vector<std::vector<AcGePoint2d>> outlines;
  if (!Outlines(m_data.loops, outlines) || outlines.empty()) return Adesk::kTrue;
  // A loop inside an odd number of the others is a hole: it follows the loop that holds it, with a
  // negative count, so the fill leaves it open (even-odd, as the pattern lines are clipped).
  const std::size_t n = outlines.size();
  std::vector<int> depth(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (i != j && Inside(outlines[i].front(), outlines[j])) ++depth[i];
  std::vector<std::size_t> first(n, 0);
  std::vector<AcGePoint3d> vertices;
  for (std::size_t i = 0; i < n; ++i) {
    first[i] = vertices.size();
    for (const AcGePoint2d& p : outlines[i]) vertices.emplace_back(p.x, p.y, 0.0);
  }
  std::vector<Adesk::Int32> faces;
  const auto addFace = [&](std::size_t i, bool hole) {
    const auto count = static_cast<Adesk::Int32>(outlines[i].size());
    faces.push_back(hole ? -count : count);
    for (Adesk::Int32 k = 0; k < count; ++k) faces.push_back(static_cast<Adesk::Int32>(first[i]) + k);
  };
  for (std::size_t outer = 0; outer < n; ++outer) {
    if (depth[outer] % 2 != 0) continue;
    addFace(outer, false);
    for (std::size_t hole = 0; hole < n; ++hole)
      if (depth[hole] == depth[outer] + 1 && Inside(outlines[hole].front(), outlines[outer]))
        addFace(hole, true);
  }
  draw->subEntityTraits().setFillType(kAcGiFillAlways);
  geometry.shell(static_cast<Adesk::UInt32>(vertices.size()), vertices.data(),
                 static_cast<Adesk::UInt32>(faces.size()), faces.data());
  draw->subEntityTraits().setFillType(kAcGiFillNever);
  return Adesk::kTrue;
}

Acad::ErrorStatus AcDbHatch::explode(AcDbVoidPtrArray& entitySet) const {
  assertReadEnabled();
  if (isSolidFill() || isGradient()) return Acad::eNotApplicable;
  std::vector<AcGePoint2d> starts, ends;
  if (Acad::ErrorStatus status = computeLines(starts, ends); status != Acad::eOk) return status;
  std::vector<AcDbLine*> lines;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    auto* line =
        new AcDbLine(AcGePoint3d(starts[i].x, starts[i].y, 0.0), AcGePoint3d(ends[i].x, ends[i].y, 0.0));
    if (!line) {  // the host heap refused: nothing is handed out
      for (AcDbLine* made : lines) delete made;
      return Acad::eOutOfMemory;
    }
    line->setPropertiesFrom(this);
    lines.push_back(line);
  }
  for (AcDbLine* line : lines) entitySet.append(line);
  return Acad::eOk;
}
