// The 3D solid entity's class, typed open, filing, transform and extents.
#include <Host/AcDb3dSolid.h>

#include <Host/AcDbFiler.h>
#include <Host/AcGi.h>
#include <Windows/Testing/Faults.h>

#include "db/ObjectAccess.h"
#include "db/ObjectFiling.h"
#include "dxf/DxfForm.h"
#include "dxf/EntityGroups.h"
#include "entities/EntitySupport.h"
#include "rx/HostClass.h"
#include "solid/SolidDraw.h"
#include "solid/SolidShape.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using kvs::standin::host::Finite;
using kvs::standin::host::ObjectAccess;
namespace dxf = kvs::standin::host::dxf;
namespace solid = kvs::standin::host::solid;

KVS_HOST_DEFINE_CLASS(AcDb3dSolid, AcDbEntity, u"3DSOLID")
KVS_HOST_DXF_FORM(AcDb3dSolid)

namespace {

// The modeler format the DXF groups name.
constexpr Adesk::Int16 kModelerFormat = 1;

bool FiniteMatrix(const AcGeMatrix3d& m) {
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c)
      if (!Finite(m(r, c))) return false;
  return true;
}

const TopoDS_Shape& ShapeOf(const std::shared_ptr<const solid::Shape>& body) {
  static const TopoDS_Shape none;
  return body ? body->value : none;
}

}  // namespace

AcDb3dSolid::AcDb3dSolid() = default;
AcDb3dSolid::~AcDb3dSolid() = default;

Acad::ErrorStatus AcDb3dSolid::CheckWrite() {
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  return Acad::eOk;
}

bool AcDb3dSolid::isNull() const {
  assertReadEnabled();
  return solid::SolidCount(ShapeOf(m_body)) == 0;
}

void AcDb3dSolid::kvsSetBody(std::shared_ptr<const solid::Shape> body) {
  if (!objectId().isNull()) assertWriteEnabled();
  if (body && solid::SolidCount(body->value) == 0) body.reset();
  m_body = std::move(body);
  m_transform.setToIdentity();
}

int AcDb3dSolid::kvsFaceCount() const {
  assertReadEnabled();
  return m_body ? m_body->Count(TopAbs_FACE) : 0;
}

int AcDb3dSolid::kvsEdgeCount() const {
  assertReadEnabled();
  return m_body ? m_body->Count(TopAbs_EDGE) : 0;
}

int AcDb3dSolid::kvsLumpCount() const {
  assertReadEnabled();
  return solid::SolidCount(ShapeOf(m_body));
}

double AcDb3dSolid::kvsVolume() const {
  assertReadEnabled();
  double volume = 0.0;
  if (m_body)
    solid::Guarded([&] {
      GProp_GProps props;
      BRepGProp::VolumeProperties(m_body->value, props);
      volume = props.Mass();
      return Acad::eOk;
    });
  return volume;
}

void* AcDb3dSolid::internalSubentPtr(const AcDbSubentId& id) const {
  assertReadEnabled();
  TopAbs_ShapeEnum kind = TopAbs_SHAPE;
  switch (id.type()) {
    case AcDb::kFaceSubentType: kind = TopAbs_FACE; break;
    case AcDb::kEdgeSubentType: kind = TopAbs_EDGE; break;
    case AcDb::kVertexSubentType: kind = TopAbs_VERTEX; break;
    default: return nullptr;
  }
  if (!m_body || id.index() < 1 || id.index() > std::numeric_limits<int>::max()) return nullptr;
  // The entry's address in the body's numbering, as AcBrTopology::getEntity answers it.
  return const_cast<TopoDS_Shape*>(m_body->Item(kind, static_cast<int>(id.index())));
}

AcRxObject* AcDb3dSolid::clone() const {
  if (kvs::testing::faults().check("host.solid.clone")) return nullptr;
  return AcDbEntity::clone();
}

Acad::ErrorStatus AcDb3dSolid::kvsSetBox(const AcGePoint3d& corner1, const AcGePoint3d& corner2) {
  if (Acad::ErrorStatus status = CheckWrite(); status != Acad::eOk) return status;
  if (!Finite(corner1) || !Finite(corner2)) return Acad::eInvalidInput;
  const AcGeVector3d size = corner2 - corner1;
  if (std::fabs(size.x) < 1e-9 || std::fabs(size.y) < 1e-9 || std::fabs(size.z) < 1e-9) return Acad::eInvalidInput;
  TopoDS_Shape box;
  const Acad::ErrorStatus status = solid::Guarded([&] {
    box = BRepPrimAPI_MakeBox(solid::ToPnt(corner1), solid::ToPnt(corner2)).Shape();
    return Acad::eOk;
  });
  if (status != Acad::eOk) return status;
  kvsSetBody(solid::MakeShape(box));
  return Acad::eOk;
}

bool AcDb3dSolid::kvsBox(AcGePoint3d& min, AcGePoint3d& max) const {
  assertReadEnabled();
  if (!m_body) return false;
  AcDbExtents extents;
  const Acad::ErrorStatus status = solid::Guarded([&] {
    AcGeMatrix3d inverse = m_transform.inverse();
    return solid::TightExtents(solid::Transformed(m_body->value, inverse), extents) ? Acad::eOk
                                                                                    : Acad::eInvalidExtents;
  });
  if (status != Acad::eOk) return false;
  min = extents.minPoint();
  max = extents.maxPoint();
  return true;
}

Acad::ErrorStatus AcDb3dSolid::kvsHostDwgOutFields(AcDbDwgFiler* filer) const {
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) filer->writeDouble(m_transform(r, c));
  return solid::WriteShape(filer, ShapeOf(m_body));
}

// Read inside the entity's dwgInFields, which puts the whole object back when this fails.
Acad::ErrorStatus AcDb3dSolid::kvsHostDwgInFields(AcDbDwgFiler* filer) {
  AcGeMatrix3d transform;
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) filer->readDouble(&transform(r, c));
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (!FiniteMatrix(transform) || !transform.isUniScaledOrtho(solid::BodyTolerance()))
    return kvs::standin::host::Unreadable(*filer);
  TopoDS_Shape shape;
  if (Acad::ErrorStatus status = solid::ReadShape(filer, shape); status != Acad::eOk) return status;
  if (!shape.IsNull() && solid::SolidCount(shape) == 0) return kvs::standin::host::Unreadable(*filer);
  m_body = shape.IsNull() ? nullptr : solid::MakeShape(shape);
  m_transform = transform;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::kvsHostTransformBy(const AcGeMatrix3d& xform) {
  if (!FiniteMatrix(xform) || !xform.isUniScaledOrtho(solid::BodyTolerance())) return Acad::eCannotScaleNonUniformly;
  if (Acad::ErrorStatus status = solid::Fault("transform"); status != Acad::eOk) return status;
  std::shared_ptr<const solid::Shape> moved;
  if (m_body) {
    const Acad::ErrorStatus status = solid::Guarded([&] {
      moved = solid::MakeShape(solid::Transformed(m_body->value, xform));
      return Acad::eOk;
    });
    if (status != Acad::eOk) return status;
  }
  m_body = std::move(moved);
  m_transform.preMultBy(xform);
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::kvsHostGeomExtents(AcDbExtents& extents) const {
  if (Acad::ErrorStatus status = solid::Fault("extents"); status != Acad::eOk) return status;
  if (!m_body) return Acad::eInvalidExtents;
  AcDbExtents box;
  const Acad::ErrorStatus status = solid::Guarded(
      [&] { return solid::TightExtents(m_body->value, box) ? Acad::eOk : Acad::eInvalidExtents; });
  if (status != Acad::eOk) return status;
  extents = box;
  return Acad::eOk;
}

std::function<void()> AcDb3dSolid::kvsEntitySnapshot() {
  return [this, body = m_body, transform = m_transform] {
    m_body = body;
    m_transform = transform;
  };
}

Acad::ErrorStatus AcDb3dSolid::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    filer->writeString(AcDb::kDxfSubclass, u"AcDbModelerGeometry");
    filer->writeInt16(70, kModelerFormat);
    filer->writeString(AcDb::kDxfSubclass, u"AcDb3dSolid");
  });
}

Acad::ErrorStatus AcDb3dSolid::dxfInFields(AcDbDxfFiler* filer) {
  return dxf::ReadAfterParent(*this, filer, [&] { return AcDbEntity::dxfInFields(filer); }, [&] {
    std::vector<dxf::Group> groups;
    if (Acad::ErrorStatus status = dxf::ReadSubclass(*filer, u"AcDbModelerGeometry", groups); status != Acad::eOk)
      return status;
    bool format = false;
    for (const dxf::Group& g : groups)
      if (g.code == 70) format = g.integer == kModelerFormat;
    if (!format) return dxf::Unreadable(*filer);
    groups.clear();
    return dxf::ReadSubclass(*filer, u"AcDb3dSolid", groups);
  });
}

Acad::ErrorStatus acdbOpenObject(AcDb3dSolid*& solid, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  solid = nullptr;
  if (ObjectAccess::CheckExists(id, true) == Acad::eOk && !AcDb3dSolid::cast(ObjectAccess::Stub(id)->object))
    return Acad::eNotThatKindOfClass;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = ObjectAccess::Open(object, id, mode, openErased);
  solid = static_cast<AcDb3dSolid*>(object);
  return status;
}

Adesk::Boolean AcDb3dSolid::kvsHostWorldDraw(AcGiWorldDraw* draw) {
  if (kvs::testing::faults().check("host.solid.draw")) throw std::runtime_error("host.solid.draw");
  if (!m_body || !draw) return Adesk::kTrue;
  solid::Guarded([&] {
    solid::DrawShape(*draw, m_body->value);
    return Acad::eOk;
  });
  return Adesk::kTrue;
}
