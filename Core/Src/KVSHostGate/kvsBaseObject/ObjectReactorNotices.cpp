// The dependency notices of the custom objects carrying a platform object.
#include "kvsBaseObject/ObjectReactorNotices.h"

#include "EventsCaller/CEventsCaller.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

#include <CDbObject.h>
#include <IKvObjects.h>
#include <KvTyp/KvTyp.h>

#include <Host/AcDbDictionary.h>
#include <Host/AcDbField.h>
#include <Host/AcDbText.h>

namespace {

// The dependency kinds the notices send.
constexpr std::int32_t kDependencyModified = 1;
constexpr std::int32_t kDependencyErased = 2;

// The owner of the object of id, opened for read as a dictionary; null when it does not open as one.
AcDbObjectId DictionaryOwner(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (OpenObject(object, id, AcDb::kForRead) != S_OK || !object) return {};
  const AcDbObjectId owner = AcDbDictionary::cast(object) ? object->ownerId() : AcDbObjectId();
  CloseObject(object);
  return owner;
}

// The host object a change of object stands for: an attribute's block reference, a field's carrier
// (the owner of the field dictionary's owner, the extension dictionary), else the object itself.
AcDbObjectId WatchedId(const AcDbObject* object) {
  if (AcDbAttribute::cast(object)) return object->ownerId();
  if (AcDbField::cast(object)) {
    const AcDbObjectId extensionDictionary = DictionaryOwner(object->ownerId());
    return extensionDictionary.isNull() ? AcDbObjectId() : DictionaryOwner(extensionDictionary);
  }
  return object->objectId();
}

}  // namespace

void KvsNoticeModified(IKvDbObject* object, const AcDbObject* dbObj, KvsChangeWhileSaving whileSaving) {
  if (!dbObj || !object || (object->m_lStatus & KVS_DB_HOST_GONE)) return;
  if (AcDbDatabase* database = dbObj->database();
      whileSaving == KvsChangeWhileSaving::kSkip && database && gEventsCaller.m_savingDbs.Contains(database))
    return;
  const AcDbObjectId watched = WatchedId(dbObj);
  if (watched.isNull()) return;
  const kvsWorkID workId = gIdsManager.getKvsIdByAcadId(watched, true);
  if (workId.isNull() || !gpKvObjManager) return;
  gpKvObjManager->OnDependency(object->m_ID, workId, kDependencyModified);
}

void KvsNoticeErased(IKvDbObject* object, const AcDbObject* dbObj, bool erasing) {
  if (!erasing || !dbObj || !object || (object->m_lStatus & KVS_DB_HOST_GONE)) return;
  const kvsWorkID workId = gIdsManager.getKvsIdByAcadId(dbObj->objectId(), true);
  if (workId.isNull() || !gpKvObjManager) return;
  const CHeldOpenObject held(const_cast<AcDbObject*>(dbObj));
  gpKvObjManager->OnDependency(object->m_ID, workId, kDependencyErased);
}
