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

// Cleans a wide polyline as the wide polyline drawer does before numbering its segments: repeated
// consecutive vertices go, from the last down to the second (the vertex kept takes over the bulge and
// widths of the segment that followed the one removed, so an arc after a repeated vertex stays an arc).
// A closing vertex that repeats the first stays: its segment of no length keeps its number. False when
// it gets no segments: elliptical or spline segments, or fewer than 2 vertices left.
bool KvCleanWidePolyline(kvsPline3d& polyline);

// Walks the list in order, calling visit for every item that counts, as the renderer draws them: an item
// counts unless its opacity (property 259) is 0 or the element table holds a record for its property 256
// whose visible field is 0, which the draw-all flag overrides. In entity-style mode (the renderer's flag
// 0x8, which the custom entity passes for a sink that answers IKvGeometry) every item counts.
// The counter starts one below KVS_FIRST_GS_MARKER and moves before each numbered edge: one for a mesh,
// line, arc, elliptical arc, spline, construction line or ray, one per segment of a polyline (none for
// a wide polyline with elliptical or spline segments, or with fewer than 2 vertices once cleaned).
// Stops when visit answers false.
void KvWalkEdges(const kvsGeomEntArray& list, const KvsArray<KvElementOverride>& overrides, bool drawAll,
                 const std::function<bool(const KvEdgeItem&)>& visit, bool entityStyle = false);
