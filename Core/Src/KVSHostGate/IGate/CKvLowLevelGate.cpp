// The low-level gate and its factory.
#include "IGate/CKvLowLevelGate.h"

#include "EntCvt/CEntCvt.h"
#include "GateObjects/ImplementingObject.h"
#include "KVSHostGate/KvArrowTypes.h"
#include "KVSHostGate/KvGetEntityStyle.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "kvsBaseObject/NewDbObjectForClass.h"

#include <CDbObject.h>
#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>

#include <cstring>
#include <new>

// Both callbacks and the filing order are set before the platform object is attached. Null means
// no entity could be made for the class. An object that fails the implementation test is not
// attached, yet the entity is still returned, so a non-null result does not prove that dbObject()
// is set.
AcDbEntity* CKvLowLevelGate::CreateHostObject(REFIID classId, IKvObject* object, KvsHostFilingCallback filing,
                                              KvsHostOneTimeCallback oneTime, bool hostFieldsFirst) {
  kvsDbObject* entity = NewDbObjectForClass(classId);
  if (!entity) return nullptr;
  entity->setConverter(filing);
  entity->setOneTimeCallback(oneTime);
  entity->setHostFieldsFirst(hostFieldsFirst);
  // The entity takes its own reference; the holder's goes with it.
  if (kvs::gate::AnswersImplementation(object)) entity->setDbObject(MComQIPtr<IKvDbObject, &IID_IKvDbObject>(object).p);
  return entity;
}

// A null host object, a host object without an id yet, or an object that is not a CDbObject gives
// E_FAIL before anything is changed.
HRESULT CKvLowLevelGate::BindHostObject(AcDbObject* hostObject, IKvObject* object) {
  if (!hostObject) return E_FAIL;
  const AcDbObjectId hostId = hostObject->objectId();
  if (hostId.isNull()) return E_FAIL;
  auto* platform = dynamic_cast<CDbObject*>(object);
  if (!platform) return E_FAIL;
  platform->m_acadId = hostId;
  kvsWorkID known;
  // A host id that is already linked keeps its work id, and the platform object takes that id
  // over. If the host id is linked to 7 and the object holds 12, OnIdChanged gets 12, m_ID becomes
  // 7 and Link receives 7. The notice has to come before the assignment, which overwrites the old
  // id.
  if (gIdsManager.LookupByAcadId(hostId, known, false)) {
    if (gpKvObjManager) gpKvObjManager->OnIdChanged(platform->m_ID);
    platform->m_ID = known;
  }
  gIdsManager.Link(platform->m_ID, hostId);
  return S_OK;
}

// The answer is S_OK even when the object cannot be opened or has no callback, so it does not tell
// whether a callback ran.
HRESULT CKvLowLevelGate::OpenOwnObject(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (OpenObject(object, id, AcDb::kForRead) != S_OK || !object) return S_OK;
  kvsDbObject* entity = kvsDbObject::cast(object);
  // Without a platform object the callback is left in place, so a later open can still run it.
  if (entity && entity->oneTimeCallback() && entity->dbObject()) {
    // Cleared before the call, so that a callback which opens the entity again does not run twice.
    const KvsHostOneTimeCallback callback = entity->oneTimeCallback();
    entity->setOneTimeCallback(nullptr);
    callback(entity, entity->dbObject());
  }
  CloseObject(object);
  return S_OK;
}

kvsWorkID CKvLowLevelGate::GetWorkId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }

DWORD CKvLowLevelGate::ColorToWord(const AcCmColor& color) { return CEntCvt::ColorFromAc(color); }

AcCmColor CKvLowLevelGate::WordToColor(DWORD word) { return CEntCvt::ColorToAc(word); }

std::int32_t CKvLowLevelGate::LineWeightOf(std::int32_t hostLineWeight) {
  return CEntCvt::LineWeightFromAc(static_cast<AcDb::LineWeight>(hostLineWeight));
}

std::int32_t CKvLowLevelGate::LinetypeCodeOf(const AcDbObjectId& linetypeId) {
  return CEntCvt::GetLinetypeCode(linetypeId);
}

// The list is emptied first, so a failed conversion leaves it empty and a successful one leaves
// exactly one entry.
HRESULT CKvLowLevelGate::GetGeometryList(AcDbEntity* entity, kvsGeomEntArray& list) {
  list.RemoveAll();
  KvsEntityGeometry item;
  const HRESULT hr = CEntCvt::GetEntityGeometry(item, entity);
  if (FAILED(hr)) return hr;
  list.Add(item);
  return S_OK;
}

HRESULT CKvLowLevelGate::GetEntityStyle(AcDbEntity* entity, KvsEntityGeometry& style) {
  return KvGetEntityStyle(style, entity);
}

std::int32_t CKvLowLevelGate::ArrowTypeByBlockId(const AcDbObjectId& blockId) {
  return KvGetArrowTypeByBlockId(blockId);
}

std::int32_t CKvLowLevelGate::ArrowTypeByName(const ACHAR* name) { return KvGetArrowTypeByName(name); }

// Gives an empty pointer when the host object is not a kvsDbObject or has no platform object
// attached.
MComQIPtr<IKvObject, &IID_IKvObject> CKvLowLevelGate::PlatformObjectOf(AcDbObject* hostObject) {
  const kvsDbObject* entity = kvsDbObject::cast(hostObject);
  if (!entity || !entity->dbObject()) return {};
  return MComQIPtr<IKvObject, &IID_IKvObject>(static_cast<IKvObject*>(entity->dbObject()));
}

// The gate is built in zero-filled memory of the platform's allocator. A failed allocation is answered
// as a failure, never as success with a null object.
HRESULT CreateKvLowLevelGate(IKvObject** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  void* memory = KvsNew(sizeof(CKvLowLevelGate));
  RETERRIF(!memory, E_OUTOFMEMORY);
  std::memset(memory, 0, sizeof(CKvLowLevelGate));
  *object = static_cast<IKvObject*>(::new (memory) CKvLowLevelGate);
  return S_OK;
}
