// The 2D and 3D polylines exploded into lines and arcs, one per segment as they draw.
#include <Host/AcDbCurves.h>
#include <Host/AcDbPolylines.h>

#include "entities/PolylineSegments.h"

#include <vector>

using namespace kvs::standin::host;

namespace {

// Hands the pieces over, or deletes them all and answers the failure.
Acad::ErrorStatus HandOver(std::vector<AcDbEntity*>& pieces, Acad::ErrorStatus status, AcDbVoidPtrArray& entitySet) {
  // On success the caller's array takes over the pieces; on failure nothing is appended, so the
  // caller never sees part of a polyline.
  for (AcDbEntity* piece : pieces) {
    if (status == Acad::eOk)
      entitySet.append(piece);
    else
      delete piece;
  }
  return status;
}

}  // namespace

// With fewer than two usable vertices the loop does not run and the result is eOk with nothing
// appended, where the parameter queries answer eNotApplicable.
Acad::ErrorStatus AcDb2dPolyline::explode(AcDbVoidPtrArray& entitySet) const {
  std::vector<AcGePoint2d> points;
  std::vector<double> bulges;
  for (AcDbVertex* object : m_vertices.Live()) {
    const auto* vertex = AcDb2dVertex::cast(object);
    if (!vertex || vertex->vertexType() == AcDb::k2dSplineCtlVertex) continue;
    points.emplace_back(vertex->position().x, vertex->position().y);
    bulges.push_back(vertex->bulge());
  }
  const polyline::Plane plane{m_data.normal, m_data.elevation};
  const std::size_t count = points.size();
  // The same count as the curve queries use, so segment i here is the one between parameters i and
  // i + 1.
  const std::size_t last = m_data.closed ? count : (count ? count - 1 : 0);
  std::vector<AcDbEntity*> pieces;
  Acad::ErrorStatus status = Acad::eOk;
  for (std::size_t i = 0; count >= 2 && i < last && status == Acad::eOk; ++i) {
    AcDbEntity* piece = nullptr;
    status = polyline::EntityOf(*this, plane, m_data.thickness,
                                polyline::Segment(points[i], points[(i + 1) % count], bulges[i]), piece);
    // Collected before the status is tested again, so a piece returned along with a failure is
    // still deleted by HandOver. A null piece adds nothing.
    if (piece) pieces.push_back(piece);
  }
  return HandOver(pieces, status, entitySet);
}

Acad::ErrorStatus AcDb3dPolyline::explode(AcDbVoidPtrArray& entitySet) const {
  std::vector<AcGePoint3d> points;
  for (AcDbVertex* object : m_vertices.Live()) {
    const auto* vertex = AcDb3dPolylineVertex::cast(object);
    if (vertex && vertex->vertexType() != AcDb::k3dControlVertex) points.push_back(vertex->position());
  }
  // The return to the first vertex becomes an ordinary pair for the loop below.
  if (m_data.closed && points.size() >= 2) points.push_back(points.front());
  std::vector<AcDbEntity*> pieces;
  Acad::ErrorStatus status = Acad::eOk;
  for (std::size_t i = 1; i < points.size(); ++i) {
    // Equal neighbours would make a line without length, so there can be fewer lines than the end
    // parameter suggests.
    if (points[i - 1] == points[i]) continue;
    auto* line = new AcDbLine(points[i - 1], points[i]);
    if (!line) {
      status = Acad::eOutOfMemory;
      break;
    }
    // The new line takes the polyline's entity properties, so the pieces look like the polyline
    // they replace.
    line->setPropertiesFrom(this);
    pieces.push_back(line);
  }
  return HandOver(pieces, status, entitySet);
}
