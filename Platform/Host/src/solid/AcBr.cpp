// The boundary representation of solids and regions: bodies, faces, edges and their traversers.
#include <Host/AcBr.h>

#include <Host/AcDb3dSolid.h>
#include <Host/AcDbRegion.h>
#include <Host/Testing/SolidTesting.h>
#include <Windows/Testing/Faults.h>

#include <Host/AcGeExternalCurve3d.h>
#include <Host/AcGeSurfaces.h>

#include "solid/SolidGeometry.h"
#include "solid/SolidShape.h"

#include <TopoDS.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

namespace solid = kvs::standin::host::solid;
using kvs::testing::host::ReplacedFaceSurface;

namespace {

const ReplacedFaceSurface* g_replacedFaceSurface = nullptr;

// The replacement of the face's surface, null when its surface is the modeler's.
const ReplacedFaceSurface* ReplacementOf(int face) {
  const ReplacedFaceSurface* replaced = ReplacedFaceSurface::current();
  return replaced && replaced->face() == face ? replaced : nullptr;
}

TopAbs_ShapeEnum KindOf(bool face) { return face ? TopAbs_FACE : TopAbs_EDGE; }

int CountOf(const std::shared_ptr<const solid::Shape>& body, bool faces) {
  return body ? body->Count(KindOf(faces)) : 0;
}

// The numbered face or edge; a null shape past the end.
TopoDS_Shape Item(const std::shared_ptr<const solid::Shape>& body, bool face, int index) {
  const TopoDS_Shape* item = body ? body->Item(KindOf(face), index) : nullptr;
  return item ? *item : TopoDS_Shape();
}

}  // namespace

ReplacedFaceSurface::ReplacedFaceSurface(int face, const AcGeSurface* surface, bool nurbs)
    : m_face(face),
      m_surface(surface ? static_cast<AcGeSurface*>(surface->copy()) : nullptr),
      m_nurbs(nurbs),
      m_previous(g_replacedFaceSurface) {
  g_replacedFaceSurface = this;
}
ReplacedFaceSurface::~ReplacedFaceSurface() {
  g_replacedFaceSurface = m_previous;
}
const ReplacedFaceSurface* ReplacedFaceSurface::current() {
  return g_replacedFaceSurface;
}

AcBr::ErrorStatus AcBrBrep::set(const AcDbEntity& entity) {
  if (const AcDb3dSolid* body = AcDb3dSolid::cast(&entity)) {
    m_body = body->kvsBody();
    return AcBr::eOk;
  }
  if (const AcDbRegion* region = AcDbRegion::cast(&entity)) {
    m_body = region->kvsBody();
    return AcBr::eOk;
  }
  return AcBr::eInvalidInput;
}

AcBr::ErrorStatus AcBrTopology::getEntity(void*& entity) const {
  // The entry's address in the body's numbering, as the solid's internalSubentPtr answers it.
  const TopoDS_Shape* item = m_body ? m_body->Item(KindOf(m_face), m_index) : nullptr;
  if (!item) return AcBr::eInvalidInput;
  entity = const_cast<TopoDS_Shape*>(item);
  return AcBr::eOk;
}

AcBr::ErrorStatus AcBrFace::getOrientToSurface(Adesk::Boolean& same) const {
  if (const auto fault = kvs::testing::faults().check("host.brep.orient"))
    return *fault == 0 ? AcBr::eInvalidInput : static_cast<AcBr::ErrorStatus>(*fault);
  const TopoDS_Shape item = Item(m_body, true, m_index);
  if (item.IsNull()) return AcBr::eInvalidInput;
  const bool withModeler = solid::FaceSurfaceAgrees(TopoDS::Face(item));
  same = (item.Orientation() != TopAbs_REVERSED) == withModeler;
  return AcBr::eOk;
}

AcBr::ErrorStatus AcBrFace::getSurface(AcGeSurface*& surface) const {
  const TopoDS_Shape item = Item(m_body, true, m_index);
  if (item.IsNull()) return AcBr::eInvalidInput;
  if (const ReplacedFaceSurface* replaced = ReplacementOf(m_index)) {
    if (!replaced->surface()) return AcBr::eInvalidInput;
    surface = static_cast<AcGeSurface*>(replaced->surface()->copy());
    return AcBr::eOk;
  }
  AcGeSurface* made = solid::FaceSurface(TopoDS::Face(item));
  if (!made) return AcBr::eInvalidInput;
  surface = made;
  return AcBr::eOk;
}

AcBr::ErrorStatus AcBrFace::getSurfaceAsNurb(AcGeNurbSurface& nurb, const double*, const double*,
                                             double* achievedTolerance) const {
  const TopoDS_Shape item = Item(m_body, true, m_index);
  if (item.IsNull()) return AcBr::eInvalidInput;
  if (const ReplacedFaceSurface* replaced = ReplacementOf(m_index); replaced && !replaced->nurbs())
    return AcBr::eInvalidInput;
  AcGeNurbSurface made;
  if (!solid::FaceNurbs(TopoDS::Face(item), made)) return AcBr::eInvalidInput;
  nurb = made;
  if (achievedTolerance) *achievedTolerance = 0.0;
  return AcBr::eOk;
}

AcBr::ErrorStatus AcBrEdge::getCurve(AcGeCurve3d*& curve) const {
  const TopoDS_Shape item = Item(m_body, false, m_index);
  if (item.IsNull()) return AcBr::eInvalidInput;
  curve = new AcGeExternalCurve3d(solid::EdgeCurve(TopoDS::Edge(item)));
  return AcBr::eOk;
}

AcBr::ErrorStatus AcBrBrepFaceTraverser::setBrep(const AcBrBrep& brep) {
  m_body = brep.m_body;
  m_count = CountOf(m_body, true);
  m_index = m_count > 0 ? 1 : 0;
  return m_count > 0 ? AcBr::eOk : AcBr::eEmptyBody;
}

AcBr::ErrorStatus AcBrBrepFaceTraverser::next() {
  if (done()) return AcBr::eNotInitialized;
  ++m_index;
  return AcBr::eOk;
}

AcBr::ErrorStatus AcBrBrepFaceTraverser::getFace(AcBrFace& face) const {
  if (done()) return AcBr::eNotInitialized;
  face.m_body = m_body;
  face.m_index = m_index;
  return AcBr::eOk;
}

AcBr::ErrorStatus AcBrBrepEdgeTraverser::setBrep(const AcBrBrep& brep) {
  m_body = brep.m_body;
  m_count = CountOf(m_body, false);
  m_index = m_count > 0 ? 1 : 0;
  return m_count > 0 ? AcBr::eOk : AcBr::eEmptyBody;
}

AcBr::ErrorStatus AcBrBrepEdgeTraverser::next() {
  if (done()) return AcBr::eNotInitialized;
  ++m_index;
  return AcBr::eOk;
}

AcBr::ErrorStatus AcBrBrepEdgeTraverser::getEdge(AcBrEdge& edge) const {
  if (done()) return AcBr::eNotInitialized;
  edge.m_body = m_body;
  edge.m_index = m_index;
  return AcBr::eOk;
}
