// The one numbering of a platform geometry list's edges that drawing (GS markers) and picking (edge
// sub-entities) share, so that the two cannot drift apart.
#pragma once

#include <KvTyp/KvTypGeometry.h>
#include <Windows/Types.h>

#include <functional>

// One item of the list as the walk sees it.
struct KvEdgeItem {
  int index = -1;             // the item's index in the list
  const KvsEntityGeometry* item = nullptr;
  // The number of the item's first edge (the item itself, or a polyline's first segment); 0 when the
  // item has no number. A polyline's segment i has firstMarker + i.
  DWORD firstMarker = 0;
  int markerCount = 0;        // 1 for a numbered curve or mesh, the segment count of a polyline, else 0
  // A polyline's vertices as numbered (a wide polyline cleaned of repeated and closing vertices); null
  // for other kinds and for a polyline without numbers.
  const kvsPline3d* polyline = nullptr;
};

// Walks the list in order, calling visit for every item that counts: an item counts unless the element
// table holds a record for its property 256 whose visible field is 0, which the draw-all flag overrides.
// The counter starts one below KVS_FIRST_GS_MARKER and moves before each numbered edge: one for a mesh,
// line, arc, elliptical arc, spline, construction line or ray, one per segment of a polyline (none for
// a wide polyline with elliptical or spline segments, or with fewer than 2 vertices once cleaned).
// Stops when visit answers false.
void KvWalkEdges(const kvsGeomEntArray& list, const KvsArray<KvElementOverride>& overrides, bool drawAll,
                 const std::function<bool(const KvEdgeItem&)>& visit);
