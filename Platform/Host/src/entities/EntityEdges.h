// The edges of the entities whose sub-entities and intersections the host knows: lines, arcs, circles
// and lightweight polylines, in world coordinates.
#pragma once

#include <Host/AcDb.h>

#include <vector>

namespace kvs::standin::host::edges {

// One edge: a segment, or a circular arc counter-clockwise about its normal from startAngle through
// sweep (in (0, 2 pi]; 2 pi a whole circle), the angles in the arbitrary-axis frame of the normal.
struct Edge {
  bool curved = false;
  AcGePoint3d start, end;
  AcGePoint3d center;
  AcGeVector3d normal = AcGeVector3d::kZAxis;
  double radius = 0.0, startAngle = 0.0, sweep = 0.0;
  // Where an extension may continue the edge: before its start, past its end (an extended arc is its
  // whole circle).
  bool extendsBack = false, extendsForward = false;

  // Whether a point of the edge's carrier (its infinite line or whole circle) lies on the edge as
  // extended, within tol.
  bool Holds(const AcGePoint3d& point, double tol) const;
};

// How the entity's sub-entities are numbered: not at all (another class), one edge (line, arc, circle)
// or one edge per segment (lightweight polyline; count is its segments).
struct Numbering {
  enum Kind { kNone, kSingle, kSegments } kind = kNone;
  int count = 0;
  // Whether the index (a marker or a path's index) names an edge.
  bool Names(Adesk::IntPtr index) const {
    return kind == kSingle ? index == 1 : kind == kSegments && index >= 1 && index <= count;
  }
};
Numbering NumberingOf(const AcDbEntity& entity);

// The edges an intersection takes: a polyline marker from 1 to its segment count takes that segment
// alone, any other marker the whole entity. extended marks where extending continues them. Straight
// edges of zero length are left out; another class gives none.
std::vector<Edge> EdgesOf(const AcDbEntity& entity, Adesk::GsMarker marker, bool extended);

// The edge the index names as a new entity (not resident; the caller deletes it); null when the index
// names none, for a zero-length segment, or when the host heap refuses.
AcDbEntity* EntityOfEdge(const AcDbEntity& entity, Adesk::IntPtr index);

}  // namespace kvs::standin::host::edges
