// kvsDbObject's DWG record: the host entity's fields, the outer version, the platform-object block and
// the trailing references.
#include "kvsBaseObject/kvsDbObject.h"

#include "kvsBaseObject/DeepCloneFiling.h"
#include "kvsBaseObject/PlatformObjectFetch.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <Windows/Strings.h>

#include <Host/AcDbDictionary.h>
#include <Host/AcDbFiler.h>

#include <string>

namespace {

constexpr const WCHAR* kRecordClassName = u"kvsDbObject";
constexpr Adesk::Int32 kOuterVersion = 1;
// Records up to this version are read on; newer ones come from a later product.
constexpr Adesk::Int32 kNewestOuterVersion = 3;
// The trailing references are read and dropped; a count above this is damage, not data.
constexpr Adesk::Int32 kMaxTrailingIds = 16 * 1024 * 1024;
// Sinks of this class come from drawings whose host class was the flat part's.
constexpr CLSID kFlatPartSinkClass = KvsPlatformGuid(0x00000027, KVS_GUID_GROUP_0016);
constexpr const ACHAR* kFlatPartClassName = u"RoVeFlatPart";

void ReportUnreadable(Adesk::Int32 version) {
  if (gpKvContext) gpKvContext->ReportUnreadableRecord(kRecordClassName, version);
}

// Reads the trailing count and drops that many hard pointer ids; false at the first filer error or
// for a count that cannot be right.
bool SkipTrailingIds(AcDbDwgFiler* filer) {
  Adesk::Int32 count = 0;
  if (filer->readInt32(&count) != Acad::eOk || filer->filerStatus() != Acad::eOk) return false;
  RETERRIF3(count < 0 || count > kMaxTrailingIds, KVS_E_STREAM_FORMAT, false);
  for (Adesk::Int32 i = 0; i < count; ++i) {
    AcDbObjectId dropped;
    if (filer->readHardPointerId(&dropped) != Acad::eOk || filer->filerStatus() != Acad::eOk) return false;
  }
  return true;
}

AcRxClass* RegisteredFlatPartClass() {
  auto* classes = static_cast<AcRxDictionary*>(acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY));
  return classes ? AcRxClass::cast(classes->at(kFlatPartClassName)) : nullptr;
}

}  // namespace

Acad::ErrorStatus kvsDbObject::dwgOutFields(AcDbDwgFiler* filer) const {
  assertReadEnabled();
  FetchPlatformObject(dbObject());  // read once the host entity's fields are filed
  if (const Acad::ErrorStatus status = AcDbCurve::dwgOutFields(filer); status != Acad::eOk) return status;
  filer->writeInt32(kOuterVersion);
  CKVSEntity2::dwgOutFields(filer, this);
  filer->writeInt32(0);
  // Whatever was read through a converter is written in the current layout from now on.
  m_pfnConverter = nullptr;
  NoteFiledForDeepClone(filer, objectId());
  return filer->filerStatus();
}

Acad::ErrorStatus kvsDbObject::dwgInFields(AcDbDwgFiler* filer) {
  NoteReadForDeepClone(filer, objectId());
  assertWriteEnabled(true, true);
  if (!m_pfnConverter) return readRecord(filer, nullptr);
  std::string oldClassName;
  if (const Acad::ErrorStatus status = readLegacy(filer, oldClassName);
      status != Acad::eOk || oldClassName.empty())
    return status;
  // The converter only named the class the record was written for: the record is in the current layout.
  std::u16string name(oldClassName.size() + 1, u'\0');
  const int length =
      MultiByteToWideChar(CP_ACP, 0, oldClassName.c_str(), -1, name.data(), static_cast<int>(name.size()));
  name.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  return readRecord(filer, name.c_str());
}

Acad::ErrorStatus kvsDbObject::readRecord(AcDbDwgFiler* filer, const ACHAR* oldClassName) {
  if (const Acad::ErrorStatus status = AcDbCurve::dwgInFields(filer); status != Acad::eOk) return status;
  Adesk::Int32 version = 0;
  if (filer->readInt32(&version) != Acad::eOk || filer->filerStatus() != Acad::eOk)
    return Acad::eRecordNotReadable;
  if (version > kNewestOuterVersion) {
    ReportUnreadable(version);
    return Acad::eRecordNotReadable;
  }
  if (CKVSEntity2::dwgInFields(filer, nullptr, nullptr, oldClassName) != S_OK) {
    ReportUnreadable(version);
    return Acad::eRecordNotReadable;
  }
  if (!SkipTrailingIds(filer)) return Acad::eRecordNotReadable;
  adoptFlatPartClass();
  return filer->filerStatus();
}

void kvsDbObject::adoptFlatPartClass() {
  IKvDbObject* object = dbObject();
  if (!object || !object->m_pSink) return;
  const IID* sinkClass = object->m_pSink->getTypeID();
  if (!sinkClass || *sinkClass != kFlatPartSinkClass) return;
  if (AcRxClass* flatPart = RegisteredFlatPartClass()) m_pInstanceClass = flatPart;
}
