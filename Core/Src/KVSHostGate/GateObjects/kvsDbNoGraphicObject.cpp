// The custom host object that carries a non-graphic platform object: its class, close, erase,
// hand-over, partial undo and notifications as a persistent reactor. Filing: kvsDbNoGraphicObjectFiling.cpp.
#include "GateObjects/kvsDbNoGraphicObject.h"

#include "EventsCaller/CEventsCaller.h"
#include "IGate/GateFlags.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OwnerLookups.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/ObjectReactorNotices.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CDbObject.h>
#include <CKvDbObject.h>
#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <bit>
#include <cstdint>

namespace {

// The object manager's mode bit under which close and hand-over leave the sink alone.
constexpr DWORD kModeQuiet = 0x10;
// The link kind close gives the platform object's work id and its host id.
constexpr std::uint32_t kLinkOnClose = 2;
// The host's answer to an erase the platform object refuses.
constexpr Acad::ErrorStatus kEraseRefused = static_cast<Acad::ErrorStatus>(2);

// The work id linked to a host id; null for a null id or one without a link (none is made).
kvsWorkID LinkedWorkId(const AcDbObjectId& id) {
  if (id.isNull()) return kvsWorkID();
  return gIdsManager.getKvsIdByAcadId(id, false);
}

DWORD ManagerMode() { return gpKvObjManager ? gpKvObjManager->GetMode() : 0; }

}  // namespace

AcRxObject* kvsDbNoGraphicObject::pseudoConstructor() { return new kvsDbNoGraphicObject; }

AcRxClass* kvsDbNoGraphicObject::desc() { return ModuleClassDesc(ModuleClass::kvsDbNoGraphicObject); }
AcRxClass* kvsDbNoGraphicObject::isA() const { return desc(); }

AcRxClass* kvsDbNoGraphicObject::rxInit() {
  if (AcRxClass* known = desc()) return known;
  AcRxClass* made = RegisterModuleClass(ModuleClass::kvsDbNoGraphicObject);
  acrxBuildClassHierarchy();
  return made;
}

// Through the class interface: the platform object is a CKvDbObject, whose host id and owner live in
// its CDbObject part. The interface's reference is given back at once; the mix-in holds its own.
CDbObject* kvsDbNoGraphicObject::bound() const {
  IKvDbObject* platform = dbObject();
  void* answer = nullptr;
  if (!platform || FAILED(platform->QueryInterface(CLSID_CKvDbObject, &answer)) || !answer) return nullptr;
  auto* object = static_cast<CKvDbObject*>(answer);
  object->Release();
  return object;
}

Acad::ErrorStatus kvsDbNoGraphicObject::subClose() {
  if (const Acad::ErrorStatus status = AcDbObject::subClose(); status != Acad::eOk) return status;
  if (AcDbDatabase* db = database(); db && gEventsCaller.isInDestroy(db)) return Acad::eOk;
  IKvDbObject* platform = dbObject();
  CDbObject* object = bound();
  const AcDbObjectId id = objectId();
  // An erased copy whose platform object still names its source changes nothing.
  if (object) {
    const AcDbObjectId named = object->m_acadId;
    if (named != id && LinkedWorkId(named) == LinkedWorkId(id) && isErased()) return Acad::eOk;
  }
  const bool changed = isModified() && isWriteEnabled();
  const bool isNew = isNewObject();
  if (object) {
    const AcDbObjectId old = object->m_acadId;
    object->m_acadId = id;
    if (id.isNull())
      object->m_ownerId = kvsWorkID();
    else if (!(platform->m_lStatus & KVS_DB_HOST_GONE))
      KvResolveObjectDocument(object->m_ownerId, platform->m_lStatus, this, id, false);
    const kvsWorkID oldWorkId = LinkedWorkId(old);
    const kvsWorkID newWorkId = LinkedWorkId(id);
    if (oldWorkId != newWorkId || isNew) {
      if (!old.isNull() && !isNew && gpKvObjManager) {
        gpKvObjManager->OnIdChanged(oldWorkId);
        gpKvObjManager->OnIdChanged(newWorkId);
      }
      if (platform->m_ID.isNull()) {
        TraceToDebugMonitorW(u"m_pDbObject->m_ID.IsNull()", KVS_CATEGORY_TRACE, KVS_COLOUR_WARNING, __FILE__,
                             __LINE__);
        platform->m_ID.Generate();
      }
      gIdsManager.updateLink(platform->m_ID, id, kLinkOnClose);
      const RefreshDisplaySuspension suspension;
      if (gpKvObjManager) gpKvObjManager->RegisterObject(platform);
      if (old.isNull() && isNew) {
        const CHeldOpenObject held(this);
        platform->update();
      }
    }
  }
  if (platform && platform->m_pSink.p && changed && gpKvObjManager && !(ManagerMode() & kModeQuiet)) {
    const CHeldOpenObject held(this);
    platform->m_pSink->onHostClosed(isNew);
  }
  return Acad::eOk;
}

// The platform object's part is the mix-in's; only the refusal's answer differs.
Acad::ErrorStatus kvsDbNoGraphicObject::subErase(bool erasing) {
  if (erasing) assertWriteEnabled(true, true);
  Acad::ErrorStatus es = Acad::eOk;
  RETERRIF3(Acad::eOk != (es = AcDbObject::subErase(erasing)), E_FAIL, es);
  const CHeldOpenObject held(this);
  const Acad::ErrorStatus status = CKVSEntity2::erase(erasing);
  return status == Acad::eNotApplicable ? kEraseRefused : status;
}

Acad::ErrorStatus kvsDbNoGraphicObject::subHandOverTo(AcDbObject* newObject) {
  if (const Acad::ErrorStatus status = AcDbObject::subHandOverTo(newObject); status != Acad::eOk) return status;
  IKvDbObject* platform = dbObject();
  if (!platform) return Acad::eOk;
  const kvsDbObject* successor = kvsDbObject::cast(newObject);
  IKvDbObject* next = successor ? successor->dbObject() : nullptr;
  if (!(ManagerMode() & kModeQuiet) && next && platform->m_pSink.p) {
    // The address travels as the 8 bytes of a real, copied bit for bit.
    KvsParamList params;
    KvsParam param;
    param.m_name = u"newobject";
    param.m_type = KvsParam::kReal;
    param.m_real = std::bit_cast<double>(reinterpret_cast<std::uint64_t>(next->m_pSink.p));
    params.m_params.Add(param);
    platform->m_pSink->setParameters(params, KVS_PARAMS_HANDED_OVER);
  }
  if (gpKvObjManager) gpKvObjManager->OnIdChanged(platform->m_ID);
  platform->m_ID.Generate();
  return Acad::eOk;
}

Acad::ErrorStatus kvsDbNoGraphicObject::applyPartialUndo(AcDbDwgFiler* undoFiler, AcRxClass* classObj) {
  m_bInPartialUndo = 1;
  try {
    AcDbObject::applyPartialUndo(undoFiler, classObj);
  } catch (...) {
    LOGERR(E_UNEXPECTED);
  }
  m_bInPartialUndo = 0;
  return Acad::eOk;
}

void kvsDbNoGraphicObject::modified(const AcDbObject* dbObj) {
  KvsNoticeModified(dbObject(), dbObj, KvsChangeWhileSaving::kSkip);
}

void kvsDbNoGraphicObject::erased(const AcDbObject* dbObj, Adesk::Boolean erasing) {
  KvsNoticeErased(dbObject(), dbObj, erasing);
}
