// The shared numbering of a geometry list's edges.
#include "KVSEntity/KvEdgeWalk.h"

#include "KVSEntity/CKVSEntity2.h"

#include <cmath>

namespace {

// A polyline counts as wide when its constant width is at least this (the polyline drawer's rule).
constexpr double kWidthTolerance = 1e-4;

// True when the element table hides the item: the last record of its key (property 256) has visible 0.
bool IsHidden(const KvsEntityGeometry& item, const KvsArray<KvElementOverride>& overrides) {
  std::int32_t key = 0;
  if (!item.getIProperty(kGEP_PartKey, key)) return false;
  const int at = KvFindElementOverride(overrides, key);
  return at >= 0 && overrides[at].visible == 0;
}

// True when the item's opacity (property 259) is a stored 0: the renderer draws nothing of it.
bool IsTransparent(const KvsEntityGeometry& item) {
  std::int32_t opacity = 100;
  return item.getIProperty(kGEP_Opacity, opacity) && opacity == 0;
}

bool IsWide(const kvsPline3d& polyline) { return std::fabs(polyline.constantWidth()) >= kWidthTolerance; }

}  // namespace

bool KvCleanWidePolyline(kvsPline3d& polyline) {
  if (polyline.hasEllipses() || polyline.hasSplines()) return false;
  for (int i = polyline.numVerts() - 1; i > 0; --i) {
    if (!polyline.vertexAt(i).isEqualTo(polyline.vertexAt(i - 1))) continue;
    double startWidth = 0.0, endWidth = 0.0;
    polyline.getWidthsAt(i, startWidth, endWidth);
    polyline.setBulgeAt(i - 1, polyline.bulgeAt(i));
    polyline.setWidthsAt(i - 1, startWidth, endWidth);
    polyline.removeVertexAt(i);
  }
  return polyline.numVerts() >= 2;
}

void KvWalkEdges(const kvsGeomEntArray& list, const KvsArray<KvElementOverride>& overrides, bool drawAll,
                 const std::function<bool(const KvEdgeItem&)>& visit, bool entityStyle) {
  DWORD counter = KVS_FIRST_GS_MARKER - 1;
  for (int i = 0; i < list.GetSize(); ++i) {
    const KvsEntityGeometry& item = list[i];
    if (!entityStyle && (IsTransparent(item) || (!drawAll && IsHidden(item, overrides)))) continue;
    KvEdgeItem edge;
    edge.index = i;
    edge.item = &item;
    kvsPline3d cleaned;
    switch (item.geometryType()) {
      case KvsEntityGeometry::kMesh:
      case KvsEntityGeometry::kLine:
      case KvsEntityGeometry::kCircArc:
      case KvsEntityGeometry::kEllipArc:
      case KvsEntityGeometry::kSpline:
      case KvsEntityGeometry::kXline:
      case KvsEntityGeometry::kRay:
        edge.firstMarker = ++counter;
        edge.markerCount = 1;
        break;
      case KvsEntityGeometry::kPolyline: {
        const kvsPline3d* numbered = &item.polyline();
        if (IsWide(*numbered)) {
          cleaned = *numbered;
          numbered = KvCleanWidePolyline(cleaned) ? &cleaned : nullptr;
        }
        const int segments = numbered ? numbered->numSegments() : 0;
        if (segments > 0) {
          edge.polyline = numbered;
          edge.firstMarker = counter + 1;
          edge.markerCount = segments;
          counter += static_cast<DWORD>(segments);
        }
        break;
      }
      default: break;
    }
    if (!visit(edge)) return;
  }
}
