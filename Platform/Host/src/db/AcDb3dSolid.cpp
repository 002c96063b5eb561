// The 3D solid entity's class, typed open and placeholder body.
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

#include <stdexcept>
#include <vector>

using kvs::standin::host::Finite;
using kvs::standin::host::ObjectAccess;
namespace dxf = kvs::standin::host::dxf;

KVS_HOST_DEFINE_CLASS(AcDb3dSolid, AcDbEntity, u"3DSOLID")
KVS_HOST_DXF_FORM(AcDb3dSolid)

namespace {

// The modeler format the DXF groups name.
constexpr Adesk::Int16 kModelerFormat = 1;

// The tolerance a transform of the body is checked with.
AcGeTol BodyTolerance() {
  // Used both when a transform is applied and when a stored one is read back, so the two checks
  // share one measure.
  AcGeTol tol;
  tol.setEqualPoint(0.0001);
  tol.setEqualVector(0.0001);
  return tol;
}

bool FiniteMatrix(const AcGeMatrix3d& m) {
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c)
      if (!Finite(m(r, c))) return false;
  return true;
}

}  // namespace

// Gives the box as it was set, without m_transform. When there is no box, min and max are left
// untouched.
bool AcDb3dSolid::kvsBox(AcGePoint3d& min, AcGePoint3d& max) const {
  assertReadEnabled();
  if (!m_hasBox) return false;
  min = m_min;
  max = m_max;
  return true;
}

Acad::ErrorStatus AcDb3dSolid::kvsSetBox(const AcGePoint3d& corner1, const AcGePoint3d& corner2) {
  // A solid with a null id is in no database and needs no open; any other must be open for write.
  // Both refusals come before assertWriteEnabled, so a refused call changes nothing.
  if (!objectId().isNull() && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!Finite(corner1) || !Finite(corner2)) return Acad::eInvalidInput;
  if (!objectId().isNull()) assertWriteEnabled();
  // The corners may come in any order: (5,0,2) and (1,3,0) give a minimum of (1,0,0) and a maximum
  // of (5,3,2).
  m_min.set(std::min(corner1.x, corner2.x), std::min(corner1.y, corner2.y), std::min(corner1.z, corner2.z));
  m_max.set(std::max(corner1.x, corner2.x), std::max(corner1.y, corner2.y), std::max(corner1.z, corner2.z));
  // The new box replaces the whole body, so transforms gathered for the old one must not move it.
  m_transform.setToIdentity();
  m_hasBox = true;
  return Acad::eOk;
}

// Always writes 19 items, box or not: the flag, two points and the matrix row by row.
// kvsHostDwgInFields reads them in this same order, so the two must change together.
Acad::ErrorStatus AcDb3dSolid::kvsHostDwgOutFields(AcDbDwgFiler* filer) const {
  filer->writeBool(m_hasBox);
  filer->writePoint3d(m_min);
  filer->writePoint3d(m_max);
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) filer->writeDouble(m_transform(r, c));
  return filer->filerStatus();
}

// Read inside the entity's dwgInFields, which puts the whole object back when this fails.
Acad::ErrorStatus AcDb3dSolid::kvsHostDwgInFields(AcDbDwgFiler* filer) {
  // Everything is read into locals and checked before any member is assigned, so a bad record
  // never leaves a half-read body.
  bool hasBox = false;
  AcGePoint3d min, max;
  AcGeMatrix3d transform;
  filer->readBool(&hasBox);
  filer->readPoint3d(&min);
  filer->readPoint3d(&max);
  for (unsigned r = 0; r < 4; ++r)
    for (unsigned c = 0; c < 4; ++c) filer->readDouble(&transform(r, c));
  // One test covers all the reads above, as it relies on the filer keeping its error status.
  if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
  if (!Finite(min) || !Finite(max) || !FiniteMatrix(transform) || !transform.isUniScaledOrtho(BodyTolerance()))
    return kvs::standin::host::Unreadable(*filer);
  m_hasBox = hasBox;
  m_min = min;
  m_max = max;
  m_transform = transform;
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::kvsHostTransformBy(const AcGeMatrix3d& xform) {
  if (!xform.isUniScaledOrtho(BodyTolerance())) return Acad::eCannotScaleNonUniformly;
  // Multiplying from the left applies xform after the transforms already gathered. The stored box
  // itself stays as it was.
  m_transform.preMultBy(xform);
  return Acad::eOk;
}

Acad::ErrorStatus AcDb3dSolid::kvsHostGeomExtents(AcDbExtents& extents) const {
  if (!m_hasBox) return Acad::eInvalidExtents;
  AcDbExtents box;
  // The bits of i choose the corner: i = 5 has bits 1 and 4 set, so it takes maximum x, minimum y
  // and maximum z. All eight are needed, because once the box is rotated its two stored corners no
  // longer bound it.
  for (int i = 0; i < 8; ++i) {
    const AcGePoint3d corner((i & 1) ? m_max.x : m_min.x, (i & 2) ? m_max.y : m_min.y, (i & 4) ? m_max.z : m_min.z);
    box.addPoint(m_transform * corner);
  }
  extents = box;
  return Acad::eOk;
}

Adesk::Boolean AcDb3dSolid::kvsHostWorldDraw(AcGiWorldDraw* draw) {
  // A named test fault, which makes drawing throw when it is triggered.
  if (kvs::testing::faults().check("host.solid.draw")) throw std::runtime_error("host.solid.draw");
  if (!m_hasBox || !draw) return Adesk::kTrue;
  AcGePoint3d corners[8];
  for (int i = 0; i < 8; ++i)
    corners[i] = m_transform * AcGePoint3d((i & 1) ? m_max.x : m_min.x, (i & 2) ? m_max.y : m_min.y,
                                           (i & 4) ? m_max.z : m_min.z);
  // Corners differing in one bit are joined: four edges along each axis.
  for (int i = 0; i < 8; ++i) {
    for (const int bit : {1, 2, 4}) {
      // Skipping set bits draws each edge once, from its lower-numbered corner: 12 in all. Corner
      // 1, for example, joins only 3 and 5.
      if (i & bit) continue;
      const AcGePoint3d edge[2] = {corners[i], corners[i | bit]};
      draw->geometry().polyline(2, edge);
    }
  }
  return Adesk::kTrue;
}

// The values are copied into the returned function, which puts them back when called. It also
// holds this, so it must not be called after the solid is gone.
std::function<void()> AcDb3dSolid::kvsEntitySnapshot() {
  return [this, hasBox = m_hasBox, min = m_min, max = m_max, transform = m_transform] {
    m_hasBox = hasBox;
    m_min = min;
    m_max = max;
    m_transform = transform;
  };
}

Acad::ErrorStatus AcDb3dSolid::dxfOutFields(AcDbDxfFiler* filer) const {
  return dxf::WriteAfterParent(filer, [&] { return AcDbEntity::dxfOutFields(filer); }, [&] {
    // Only the subclass markers and the format number are written. The box and its transform do
    // not travel through DXF.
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
    // If group 70 is repeated, the last one decides; if it is absent, format stays false and the
    // read is refused.
    for (const dxf::Group& g : groups)
      if (g.code == 70) format = g.integer == kModelerFormat;
    if (!format) return dxf::Unreadable(*filer);
    // The vector is reused, so the first subclass's groups are dropped before the second is read.
    groups.clear();
    return dxf::ReadSubclass(*filer, u"AcDb3dSolid", groups);
  });
}

Acad::ErrorStatus acdbOpenObject(AcDb3dSolid*& solid, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  solid = nullptr;
  // The class is tested before opening, so an object of another kind is never opened. It also
  // makes the static_cast below valid. An id that fails CheckExists goes on to Open, whose status
  // is returned.
  if (ObjectAccess::CheckExists(id, true) == Acad::eOk && !AcDb3dSolid::cast(ObjectAccess::Stub(id)->object))
    return Acad::eNotThatKindOfClass;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = ObjectAccess::Open(object, id, mode, openErased);
  solid = static_cast<AcDb3dSolid*>(object);
  return status;
}
