// The boundary representation of a host solid or region: the body, its faces and edges, and the
// traversers that walk them in the body's numbering.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGeCurves.h>

#include <memory>

namespace kvs::standin::host::solid {
struct Shape;
}

namespace AcBr {
// Statuses of the boundary-representation queries.
enum ErrorStatus : int {
  eOk = 0,
  eInvalidInput = 3,  // an entity without a body of this kind, a null face or edge
  eNotInitialized = 3001,  // a traverser without a body, or one past its end
  eEmptyBody = 3013,  // a traverser set on a body with nothing to walk (an empty solid)
};
}  // namespace AcBr

class AcBrBrepFaceTraverser;
class AcGeSurface;
class AcGeNurbSurface;
class AcBrBrepEdgeTraverser;

// A body taken from a solid or a region; it shares the entity's shape (unchanged by later operations on
// the entity, which make new shapes).
class KVS_HOST_API AcBrBrep {
 public:
  // eInvalidInput for an entity that is neither a 3D solid nor a region (the body left as it was); an
  // empty solid gives an empty body.
  AcBr::ErrorStatus set(const AcDbEntity& entity);
  bool isNull() const { return !m_body; }

 private:
  friend class AcBrBrepFaceTraverser;
  friend class AcBrBrepEdgeTraverser;
  std::shared_ptr<const kvs::standin::host::solid::Shape> m_body;
};

// A face or an edge of a body: the body and its number there (from 1, as the solid's internalSubentPtr
// numbers them).
class KVS_HOST_API AcBrTopology {
 public:
  bool isNull() const { return !m_body || m_index < 1; }
  int kvsIndex() const { return m_index; }
  // The modeler's entity: the address the solid's internalSubentPtr gives for the same face or edge.
  AcBr::ErrorStatus getEntity(void*& entity) const;

 protected:
  explicit AcBrTopology(bool face) : m_face(face) {}
  friend class AcBrBrepFaceTraverser;
  friend class AcBrBrepEdgeTraverser;
  std::shared_ptr<const kvs::standin::host::solid::Shape> m_body;
  int m_index = 0;
  bool m_face;
};

class KVS_HOST_API AcBrFace : public AcBrTopology {
 public:
  AcBrFace() : AcBrTopology(true) {}
  // Whether the face's normal runs with the normal of the surface getSurface gives (true) or against
  // it. The fault point "host.brep.orient" makes it answer the armed status (eInvalidInput for 0), same
  // left unchanged.
  AcBr::ErrorStatus getOrientToSurface(Adesk::Boolean& same) const;
  // A new external bounded surface (kind 58; the caller deletes it) over the face's surface classified
  // as a plane, sphere, cylinder, torus or cone, else a NURBS surface, bounded by the face's parameter
  // box (Host/AcGeSurfaces.h). eInvalidInput for a null face or a surface the modeler cannot give.
  AcBr::ErrorStatus getSurface(AcGeSurface*& surface) const;
  // The face's surface over its parameter box as a NURBS surface (exact: the tolerance and angle asked
  // for are not needed, the achieved tolerance is 0).
  AcBr::ErrorStatus getSurfaceAsNurb(AcGeNurbSurface& nurb, const double* requestedTolerance = nullptr,
                                     const double* requestedAngle = nullptr, double* achievedTolerance = nullptr) const;
};

class KVS_HOST_API AcBrEdge : public AcBrTopology {
 public:
  AcBrEdge() : AcBrTopology(false) {}
  // A new external curve (kind 54; the caller deletes it) over the edge's curve as a segment, circular
  // or elliptical arc, else a NURBS curve, running along the modeler's curve (Host/AcGeExternalCurve3d.h).
  // A degenerate edge gives an external curve without a native curve. eInvalidInput for a null edge.
  AcBr::ErrorStatus getCurve(AcGeCurve3d*& curve) const;
};

// Walks a body's faces in their numbering.
class KVS_HOST_API AcBrBrepFaceTraverser {
 public:
  // eEmptyBody (3013) for an empty or null body (the traverser then done). next and getFace answer
  // eNotInitialized once done.
  AcBr::ErrorStatus setBrep(const AcBrBrep& brep);
  bool done() const { return m_index < 1 || m_index > m_count; }
  AcBr::ErrorStatus next();
  AcBr::ErrorStatus getFace(AcBrFace& face) const;

 private:
  std::shared_ptr<const kvs::standin::host::solid::Shape> m_body;
  int m_index = 0;
  int m_count = 0;
};

// Walks a body's edges in their numbering, each edge once.
class KVS_HOST_API AcBrBrepEdgeTraverser {
 public:
  AcBr::ErrorStatus setBrep(const AcBrBrep& brep);
  bool done() const { return m_index < 1 || m_index > m_count; }
  AcBr::ErrorStatus next();
  AcBr::ErrorStatus getEdge(AcBrEdge& edge) const;

 private:
  std::shared_ptr<const kvs::standin::host::solid::Shape> m_body;
  int m_index = 0;
  int m_count = 0;
};
