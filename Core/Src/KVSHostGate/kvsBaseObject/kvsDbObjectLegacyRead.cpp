// kvsDbObject's read of a record written by an older product: its converter reads the old record, and
// a wrapper stream puts what the converter gave in front of the platform object's own data the way the
// platform object part of the gate reads it.
#include "kvsBaseObject/kvsDbObject.h"

#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "IGate/LegacyReadRecord.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"

#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDbFiler.h>

namespace {

// The class id and the scale a converter starts from.
constexpr GUID kUnsetClassId = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr double kUnsetScale = 1.0;
// The third list's colours: the old red marks the mask outline, everything else is an ordinary item.
constexpr DWORD kOldMaskColor = 0xFF0000;
constexpr DWORD kMaskOutlineCode = 5;
constexpr DWORD kOrdinaryCode = 1;

// What the platform object part of the gate reads ahead of the object's own data, then that data.
HRESULT WriteWrapper(IKvsStream* wrapper, const kvsWorkID& workId, double scale, LegacyReadRecord& record,
                     IKvsStream* converted) {
  ERRRET(wrapper->putVersion(1, 0, 0));
  ERRRET(wrapper->writeWorkID(workId, 0xFFFFFFFF));
  ERRRET(wrapper->writeDouble(scale));
  ERRRET(wrapper->writeBool(true));
  ERRRET(wrapper->writeGeometryList(record.m_firstList, true));
  const KvsArray<std::int32_t> none;
  if ((record.m_flags & KVS_LEGACY_ANY_LIST) != 0) {
    ERRRET(wrapper->writeInt(record.m_flags));
    ERRRET(wrapper->writeDouble(record.m_scale));
    ERRRET(wrapper->writeIntArray(none));
    if ((record.m_flags & (KVS_LEGACY_THIRD_LIST | KVS_LEGACY_BOTH_LISTS)) != 0) {
      for (int i = 0; i < record.m_thirdList.GetSize(); ++i) {
        KvsEntityGeometry& item = record.m_thirdList[i];
        item.setColor(item.color() == kOldMaskColor ? kMaskOutlineCode : kOrdinaryCode);
      }
      ERRRET(wrapper->writeGeometryList(record.m_thirdList, true));
    }
    if ((record.m_flags & (KVS_LEGACY_BOTH_LISTS | KVS_LEGACY_SECOND_LIST)) != 0) {
      ERRRET(wrapper->writeGeometryList(record.m_secondList, true));
    }
    ERRRET(wrapper->writeVersionBlockEnd());
  }
  ERRRET(wrapper->writeIntArray(none));
  ERRRET(wrapper->appendStream(converted));
  ERRRET(wrapper->writeVersionBlockEnd());
  return wrapper->setPosition(0, -1);
}

}  // namespace

Acad::ErrorStatus kvsDbObject::readLegacy(AcDbDwgFiler* filer, std::string& oldClassName) {
  oldClassName.clear();
  if (m_bHostFieldsFirst && AcDbCurve::dwgInFields(filer) != Acad::eOk) return Acad::eRecordNotReadable;
  KvsStreamPtr converted;
  KvsStreamPtr wrapper;
  if (FAILED(kvsCreateStream(converted)) || !converted || FAILED(kvsCreateStream(wrapper)) || !wrapper)
    return Acad::eRecordNotReadable;
  LegacyReadRecord record;
  record.m_pTarget = this;
  AcDbObjectIdArray ids(0, 8);
  GUID classId = kUnsetClassId;
  double scale = kUnsetScale;
  if (m_pfnConverter(filer, &classId, converted.p, &scale, &record, &ids) != S_OK) return Acad::eRecordNotReadable;
  if (record.m_pszOldClassName) {
    oldClassName = record.m_pszOldClassName;
    // An empty name would send nobody down the normal path: it is no name at all.
    return oldClassName.empty() ? Acad::eRecordNotReadable : Acad::eOk;
  }

  const kvsWorkID workId = gIdsManager.getKvsIdByAcadId(objectId(), true);
  if (FAILED(WriteWrapper(wrapper.p, workId, scale, record, converted.p))) return Acad::eRecordNotReadable;

  CAcGateStreamIdsWatcher watcher;
  watcher.Ids().append(objectId());
  for (int i = 0; i < ids.length(); ++i) watcher.Ids().append(ids[i]);
  watcher.Start();
  const HRESULT hr = CKVSEntity2::dwgInFields(filer, wrapper.p, &classId, nullptr);
  watcher.Stop();
  if (hr != S_OK) return Acad::eRecordNotReadable;

  if (IKvDbObject* object = dbObject()) {
    if (record.m_bExtraGeometry) object->m_lStatus |= KVS_DB_SECOND_LIST;
    object->m_lStatus |= KVS_DB_CHANGED;
    const DWORD sinkAnswer = object->m_pSink ? static_cast<DWORD>(object->m_pSink->_entSlot43()) : 0;
    if (gpKvObjManager) {
      const CHeldOpenObject held(this);
      gpKvObjManager->OnObjectChanged(object->m_ID, sinkAnswer);
    }
    const MComQIPtr<IKvCdEntity, &IID_IKvCdEntity> cd(static_cast<IKvObject*>(object));
    if (record.m_maskFlags != 0 && cd) cd->m_cdFlags = static_cast<DWORD>(record.m_maskFlags);
  }
  return filer->filerStatus();
}
