// The block reference entity: its block, position, dynamic flag and attribute ids (the attributes and
// the queries in BlockReferenceParts.cpp).
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSymbolTables.h>

#include "entities/EntitySupport.h"
#include "rx/HostClass.h"

using namespace kvs::standin::host;

KVS_HOST_DEFINE_CLASS(AcDbBlockReference, AcDbEntity, u"INSERT")

AcDbBlockReference::AcDbBlockReference(const AcGePoint3d& position, AcDbObjectId blockTableRecord) {
  if (Finite(position)) m_data.position = position;
  setBlockTableRecord(blockTableRecord);
}

Acad::ErrorStatus AcDbBlockReference::setBlockTableRecord(AcDbObjectId id) {
  const AcDbObject* block = ObjectAccess::CheckExists(id, true) == Acad::eOk ? ObjectAccess::Stub(id)->object : nullptr;
  if (!AcDbBlockTableRecord::cast(block) || (database() && block->database() != database())) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.block = id;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockReference::setPosition(const AcGePoint3d& position) {
  if (!Finite(position)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_data.position = position;
  return Acad::eOk;
}

namespace {

bool UsableScale(const AcGeScale3d& scale) {
  for (double factor : {scale.sx, scale.sy, scale.sz})
    if (!Finite(factor) || factor == 0.0) return false;
  return true;
}

}  // namespace

Acad::ErrorStatus AcDbBlockReference::setScaleFactors(const AcGeScale3d& scale) {
  return SetIfValid(*this, UsableScale(scale), m_data.scale, scale);
}

Acad::ErrorStatus AcDbBlockReference::setRotation(double angle) {
  return SetIfValid(*this, Finite(angle), m_data.rotation, angle);
}

Acad::ErrorStatus AcDbBlockReference::setNormal(const AcGeVector3d& normal) {
  if (!UsableDirection(normal)) return Acad::eInvalidInput;
  return SetIfValid(*this, true, m_data.normal, normal.normal());
}

void AcDbBlockReference::kvsSetDynamic(bool dynamic) {
  assertWriteEnabled();
  m_data.dynamic = dynamic;
}

bool AcDbBlockReference::kvsShowsExternalReference() const {
  if (ObjectAccess::CheckExists(m_data.block, true) != Acad::eOk) return false;
  const auto* record = AcDbBlockTableRecord::cast(ObjectAccess::Stub(m_data.block)->object);
  return record && record->isFromExternalReference();
}

Acad::ErrorStatus AcDbBlockReference::dwgOutFields(AcDbDwgFiler* filer) const {
  return WriteAfterParent(filer, [&] { return AcDbEntity::dwgOutFields(filer); }, [&] {
    filer->writeHardPointerId(m_data.block);
    filer->writePoint3d(m_data.position);
    filer->writeDouble(m_data.scale.sx);
    filer->writeDouble(m_data.scale.sy);
    filer->writeDouble(m_data.scale.sz);
    filer->writeDouble(m_data.rotation);
    filer->writeVector3d(m_data.normal);
    filer->writeBool(m_data.dynamic);
    WriteOwnedIds(*filer, m_data.attributes);
  });
}

Acad::ErrorStatus AcDbBlockReference::dwgInFields(AcDbDwgFiler* filer) {
  return ReadAfterParent(*this, *filer, [&] { return AcDbEntity::dwgInFields(filer); }, [&] {
    Data data;
    filer->readHardPointerId(&data.block);
    filer->readPoint3d(&data.position);
    filer->readDouble(&data.scale.sx);
    filer->readDouble(&data.scale.sy);
    filer->readDouble(&data.scale.sz);
    filer->readDouble(&data.rotation);
    filer->readVector3d(&data.normal);
    filer->readBool(&data.dynamic);
    if (Acad::ErrorStatus status = ReadOwnedIds(*filer, data.attributes); status != Acad::eOk) return status;
    if (filer->filerStatus() != Acad::eOk) return filer->filerStatus();
    if (!Finite(data.position) || !UsableScale(data.scale) || !Finite(data.rotation) ||
        !UsableDirection(data.normal))
      return Unreadable(*filer);
    data.normal = UnitAsFiled(data.normal);
    m_data = data;
    return Acad::eOk;
  });
}

std::function<void()> AcDbBlockReference::kvsEntitySnapshot() {
  return [this, data = m_data] { m_data = data; };
}

bool AcDbDynBlockReference::isDynamicBlock(AcDbObjectId blockRefId) {
  if (ObjectAccess::CheckExists(blockRefId, true) != Acad::eOk) return false;
  const auto* reference = AcDbBlockReference::cast(ObjectAccess::Stub(blockRefId)->object);
  return reference && reference->kvsIsDynamic();
}

Acad::ErrorStatus acdbOpenObject(AcDbBlockReference*& reference, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased) {
  return OpenTyped(reference, id, mode, openErased);
}
