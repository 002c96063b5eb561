// kvsDbObject3dSolid's records. DWG: the host entity's fields (the body through the host's data hook),
// the version, the accumulated placement as 128 raw bytes and the platform-object block; never read
// back (301: the drawing keeps the record as a proxy). DXF: the entity's groups, the class's DXF name,
// the version and the platform object's property pairs.
#include "kvsBaseObject/kvsDbObject3dSolid.h"

#include "kvsBaseObject/DeepCloneFiling.h"
#include "kvsBaseObject/DxfPropertyPairs.h"

#include <KvsDebug.h>

#include <Host/AcDbFiler.h>

#include <functional>

namespace {

constexpr Adesk::Int32 kRecordVersion = 1;
static_assert(sizeof(KvGeMatrix3d) == 128, "the placement is filed as 16 doubles");

const ACHAR* DxfNameOf(const AcRxClass* aClass) {
  const ACHAR* name = aClass ? aClass->dxfName() : nullptr;
  return name ? name : u"";
}

}  // namespace

Acad::ErrorStatus kvsDbObject3dSolid::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbEntity::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeInt32(kRecordVersion);
  filer->writeBytes(&m_placement, sizeof m_placement);
  CKVSEntity2::dwgOutFields(filer, this);
  NoteFiledForDeepClone(filer, objectId());
  return filer->filerStatus();
}

Acad::ErrorStatus kvsDbObject3dSolid::dwgInFields(AcDbDwgFiler* filer) {
  NoteReadForDeepClone(filer, objectId());
  return Acad::eRecordNotReadable;
}

Acad::ErrorStatus kvsDbObject3dSolid::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  if (const Acad::ErrorStatus status = AcDbEntity::dxfOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(AcDb::kDxfSubclass, DxfNameOf(desc()));
  filer->writeInt32(AcDb::kDxfInt32, kRecordVersion);
  IKvDbObject* object = dbObject();
  if (!object) return filer->filerStatus();
  return WriteDxfPropertyPairs(filer, object);
}

Acad::ErrorStatus kvsDbObject3dSolid::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled(true, true);
  IKvDbObject* object = DxfReadTarget(dbObject());
  if (!object) return Acad::eRecordNotReadable;
  const std::function<void()> undo = kvsDxfFilingSnapshot();
  auto refuse = [&](Acad::ErrorStatus status) {
    undo();
    return status;
  };
  if (const Acad::ErrorStatus status = AcDbEntity::dxfInFields(filer); status != Acad::eOk) return refuse(status);
  if (!filer->atSubclassData(DxfNameOf(desc()))) return refuse(Acad::eMissingSubclass);
  if (filer->atEndOfObject()) return refuse(Acad::eRecordNotReadable);
  resbuf rb{};
  if (filer->readItem(&rb) != Acad::eOk || rb.restype != AcDb::kDxfInt32 || rb.resval.rlong > kRecordVersion)
    return refuse(Acad::eRecordNotReadable);
  if (ReadDxfPropertyPairs(filer, object) != Acad::eOk) return refuse(Acad::eRecordNotReadable);
  object->update();
  return Acad::eOk;
}
