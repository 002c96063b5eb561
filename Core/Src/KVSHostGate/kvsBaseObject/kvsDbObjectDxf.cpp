// kvsDbObject's DXF record: the host entity's groups, the subclass markers, the version and the platform
// object's properties as name/value pairs.
//
// Implementation notes: the pairs are the shared ones (DxfPropertyPairs.h): set only once the whole
// record has read, so a refused record leaves the platform object as it was.
#include "kvsBaseObject/kvsDbObject.h"

#include "kvsBaseObject/DxfPropertyPairs.h"
#include "kvsBaseObject/PlatformObjectFetch.h"

#include <IKvObjects.h>
#include <KvsDebug.h>

#include <Host/AcDbFiler.h>

#include <functional>

namespace {

// The record's version; a reader takes any value up to it.
constexpr Adesk::Int32 kDxfVersion = 1;

const ACHAR* DxfNameOf(const AcRxClass* aClass) {
  const ACHAR* name = aClass ? aClass->dxfName() : nullptr;
  return name ? name : u"";
}

}  // namespace

Acad::ErrorStatus kvsDbObject::dxfOutFields(AcDbDxfFiler* filer) const {
  assertReadEnabled();
  FetchPlatformObject(dbObject());  // read once the host entity's groups are filed
  if (const Acad::ErrorStatus status = AcDbCurve::dxfOutFields(filer); status != Acad::eOk) return status;
  filer->writeString(AcDb::kDxfSubclass, DxfNameOf(kvsDbObject::isA()));
  filer->writeString(AcDb::kDxfSubclass, DxfNameOf(isA()));
  filer->writeInt32(AcDb::kDxfInt32, kDxfVersion);
  IKvDbObject* object = dbObject();
  if (!object) return filer->filerStatus();
  return WriteDxfPropertyPairs(filer, object);
}

Acad::ErrorStatus kvsDbObject::dxfInFields(AcDbDxfFiler* filer) {
  assertWriteEnabled(true, true);
  IKvDbObject* object = DxfReadTarget(dbObject());
  if (!object) return Acad::eRecordNotReadable;
  const std::function<void()> undo = kvsDxfFilingSnapshot();
  auto refuse = [&](Acad::ErrorStatus status) {
    undo();
    return status;
  };
  if (const Acad::ErrorStatus status = AcDbCurve::dxfInFields(filer); status != Acad::eOk) return refuse(status);
  for (const ACHAR* marker : {DxfNameOf(kvsDbObject::isA()), DxfNameOf(isA())}) {
    if (filer->atEndOfObject()) return refuse(Acad::eRecordNotReadable);
    if (!filer->atSubclassData(marker)) return refuse(Acad::eMissingSubclass);
  }
  resbuf rb{};
  if (filer->readItem(&rb) != Acad::eOk || rb.restype != AcDb::kDxfInt32 || rb.resval.rlong > kDxfVersion)
    return refuse(Acad::eRecordNotReadable);

  if (ReadDxfPropertyPairs(filer, object) != Acad::eOk) return refuse(Acad::eRecordNotReadable);
  object->update();
  return Acad::eOk;
}
