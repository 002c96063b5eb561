// The sub-entity protocol extension of the associative framework: the edges and vertices of the line,
// arc, circle, lightweight polyline, point, ellipse and spline, in the entity's own coordinates.
// Included by Host/AcDbAssoc.h.
//
// Numbering (edges type 2, vertices type 3):
// - line: edge 1; vertices 1 start, 2 end;
// - arc: edge 1; vertices 1 start, 2 end, 3 centre;  circle: edge 1; vertex 3 centre;
// - point: vertex 1;  ellipse, spline: edge 1, no vertices;
// - lightweight polyline: segment i (from 0) is edge i + 1, from vertex i + 1 to vertex i + 2 (a closed
//   polyline's last segment ends at vertex 1); a bulged segment's centre is vertex
//   kPolylineCentreBase + i + 1. The edges are those the graphics markers name (marker i + 1).
// Edge curves: a line segment (a line, a straight segment), a circular arc (an arc, a circle, a
// bulged segment), an elliptical arc, a NURBS curve (a spline); a polyline's points come through its
// elevation and normal. An id outside the entity answers eInvalidInput, a type other than edge or
// vertex eWrongSubentityType.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcDbSubent.h>
#include <Host/AcGeCurves.h>

class KVS_HOST_API AcDbAssocPersSubentIdPE : public AcRxObject {
 public:
  ACRX_DECLARE_MEMBERS(AcDbAssocPersSubentIdPE)
  static constexpr Adesk::IntPtr kPolylineCentreBase = 0x40000000;

  // The ids of the type, in order (an empty list for a type the entity has none of).
  virtual Acad::ErrorStatus getAllSubentities(const AcDbEntity* entity, AcDb::SubentType type,
                                              AcArray<AcDbSubentId>& ids) const;
  // The edge's start and end vertices (a null id when it has none) and its other vertices (a centre).
  virtual Acad::ErrorStatus getEdgeVertexSubentities(const AcDbEntity* entity, const AcDbSubentId& edge,
                                                     AcDbSubentId& startVertex, AcDbSubentId& endVertex,
                                                     AcArray<AcDbSubentId>& otherVertices) const;
  virtual Acad::ErrorStatus getVertexSubentityGeometry(const AcDbEntity* entity, const AcDbSubentId& vertex,
                                                       AcGePoint3d& point) const;
  // A new curve the caller deletes; null on failure.
  virtual Acad::ErrorStatus getEdgeSubentityGeometry(const AcDbEntity* entity, const AcDbSubentId& edge,
                                                     AcGeCurve3d*& curve) const;
};
