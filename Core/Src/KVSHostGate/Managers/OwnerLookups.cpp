// Owner and document lookups over the owner chain, the id link map and the documents manager.
#include "Managers/OwnerLookups.h"

#include "Documents/CKvDocumentManager.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

#include <KvsDebug.h>

#include <Host/AcDbSymbolTables.h>
#include <KvTyp/KvTyp.h>

#include <algorithm>
#include <vector>

namespace {

constexpr LONG kOwnerErased = 0x4;
constexpr LONG kClearedOnErasedOwner = 0x1000 | 0x10000;
constexpr DWORD kObjManagerCloneMode = 64;

bool IsBlockRecord(AcDbObject* object) { return AcDbBlockTableRecord::cast(object) != nullptr; }

// Closes an object this file opened (never the caller's).
void CloseOwn(AcDbObject* object, const AcDbObject* callers) {
  if (object && object != callers) CloseObject(object);
}

// The work id of a document, null for none.
kvsWorkID DocumentId(IKvDocument* document) { return document ? document->getWorkID() : kvsWorkID(); }

// An entity's owner: its block record's work id.
bool EntityOwnerId(kvsWorkID& workId, AcDbEntity* entity, bool allowErased, bool* erased) {
  const AcDbObjectId ownerId = entity->ownerId();
  const bool ownerErased = ownerId.isErased();
  if (erased) *erased = ownerErased;
  if (ownerErased && !allowErased) return false;
  if (ownerId.isNull()) {
    // A resident entity without an owner has no owner id to give: a failure, not an empty success.
    TraceToDebugMonitor("KvGetOwnerWorkId: entity without owner", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__,
                        __LINE__);
    return false;
  }
  workId = gIdsManager.getKvsIdByAcadId(ownerId, true);
  return !workId.isNull();
}

// Another object's owner: its drawing's document under the named-objects dictionary, else the space
// document of the block record that owns it.
bool ObjectOwnerId(kvsWorkID& workId, AcDbObject* object, bool allowErased, bool* erased) {
  AcDbDatabase* database = object->database();
  if (!database) return false;
  if (object->ownerId() == database->namedObjectsDictionaryId()) {
    workId = DocumentId(gKvDocManager.GetOrCreateDocument(database, true));
    return !workId.isNull();
  }
  AcDbObjectId recordId;
  if (!getTableRecordFromObject(recordId, object, allowErased, erased)) return false;
  AcDbObject* record = nullptr;
  if (FAILED(OpenObject(record, recordId, AcDb::kForRead, allowErased)) || !record) {
    if (erased) *erased = true;
    return false;
  }
  workId = DocumentId(gKvDocManager.GetSpaceDocument(recordId, allowErased));
  CloseObject(record);
  return !workId.isNull();
}

}  // namespace

bool getTableRecordFromObject(AcDbObjectId& recordId, AcDbObject* object, bool allowErased, bool* erased) {
  recordId.setNull();
  bool anyErased = object ? object->isErased() : true;
  auto answer = [&](bool reached) {
    if (erased) *erased = anyErased;
    return reached;
  };
  if (!object) return answer(false);

  AcDbObject* current = object;
  AcDbObjectId ownerId;
  // The objects walked so far: a drawing may name its owners in a ring, which has no block record.
  std::vector<AcDbObjectId> walked{object->objectId()};
  while (current && !IsBlockRecord(current)) {
    ownerId = current->ownerId();
    CloseOwn(current, object);
    current = nullptr;
    if (ownerId.isNull()) return answer(false);
    if (std::find(walked.begin(), walked.end(), ownerId) != walked.end()) return answer(false);
    walked.push_back(ownerId);
    if (ownerId.isErased()) anyErased = true;
    if (FAILED(OpenObject(current, ownerId, AcDb::kForRead, allowErased))) return answer(false);
  }
  // The given object is a block record itself: no owner was walked.
  if (ownerId.isNull()) return answer(false);
  if (!current) anyErased = true;  // the open succeeded without giving an object
  CloseOwn(current, object);
  recordId = ownerId;
  return answer(true);
}

bool KvGetOwnerWorkId(kvsWorkID& workId, AcDbObject* object, const AcDbObjectId& id, bool allowErased,
                      bool* erased) {
  workId = kvsWorkID();
  if (erased) *erased = !id.isNull() && id.isErased();
  AcDbObject* opened = nullptr;
  if (!object) {
    if (id.database()) OpenObject(opened, id, AcDb::kForRead, allowErased);
    if (!opened) return false;
    object = opened;
  }
  bool found = false;
  if (AcDbEntity* entity = AcDbEntity::cast(object))
    found = EntityOwnerId(workId, entity, allowErased, erased);
  else
    found = ObjectOwnerId(workId, object, allowErased, erased);
  if (opened) CloseObject(opened);
  if (!found) workId = kvsWorkID();
  return found;
}

void KvResolveObjectDocument(kvsWorkID& ownerWorkId, LONG& flags, AcDbObject* object, const AcDbObjectId& id,
                             bool reportErased) {
  if (id.isNull()) {
    ownerWorkId = kvsWorkID();
    return;
  }
  kvsWorkID found;
  bool ownerErased = false;
  if (!KvGetOwnerWorkId(found, object, id, true, reportErased ? &ownerErased : nullptr)) return;
  if (reportErased && ownerErased) {
    flags |= kOwnerErased;
    flags &= ~kClearedOnErasedOwner;
  }
  // Asking for the document makes a space document known before the owner id names it.
  if (found != ownerWorkId && !found.isNull()) gKvDocManager.GetDocumentById(found);
  ownerWorkId = found;
}

AcDb::FilerType KvEffectiveFilerType(AcDb::FilerType type) {
  if (type == AcDb::kWblockCloneFiler && gpKvObjManager && gpKvObjManager->GetMode() == kObjManagerCloneMode)
    return AcDb::kDeepCloneFiler;
  return type;
}
