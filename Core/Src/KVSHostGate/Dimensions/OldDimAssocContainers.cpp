// The conversion of the legacy dimension associativity containers after a drawing is opened, and the
// command "fix266" that removes every container from a damaged drawing.
#include "Dimensions/OldDimAssocContainers.h"

#include "Dimensions/DimAssocContainers.h"
#include "Dimensions/KvDbContainer2.h"
#include "GateObjects/ImplementingObject.h"
#include "IGate/GateIdHash.h"
#include "KVSHostGate/AssociativityContainers.h"
#include "Managers/IdLinkMap.h"
#include "Managers/UndoRecordingGuard.h"
#include "Resources/GateStrings.h"

#include <IKvObjects.h>
#include <KvTyp/KvGeometryParam.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypDimensionReferences.h>
#include <KvsContext.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <MFC/Afx.h>
#include <Windows/User.h>

#include <Host/AcDbDictionary.h>
#include <Host/AcDbSubent.h>
#include <Host/AcEdInput.h>

#include <string>
#include <string_view>

namespace {

// The object manager's mode while "fix266" erases the containers.
constexpr DWORD kFix266Mode = 8;
constexpr const char* kSource = "kvDimAssoc";

// Removes the container entry of the dictionary (the entry only; the object is erased by the caller).
void Unlink(const AcDbObjectId& dictionaryId) {
  AcDbDictionary* dictionary = nullptr;
  if (dictionaryId.isNull() || acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite) != Acad::eOk) return;
  dictionary->remove(KVS_DIM_ASSOC_ENTRY);
  dictionary->close();
}

bool IsZombie(const AcDbObject* object) {
  const AcRxClass* cls = object->isA();
  return cls && cls->name() && std::u16string_view(cls->name()) == u"AcDbZombieObject";
}

// The association object drops its cached refresh stamp and refreshes itself from its host object.
void Refresh(IKvDbObject* assoc) {
  if (!kvs::gate::AnswersImplementation(assoc)) return;
  assoc->m_lStamp = -1;
  const HRESULT hr = assoc->syncEntity(nullptr);
  LOGERRIF(FAILED(hr), hr);
}

// The platform object the manager holds under the work id, with a reference of the caller's; null
// when there is none.
MComQIPtr<IKvObject, &IID_IKvObject> PlatformObject(const kvsWorkID& workId) {
  MComQIPtr<IKvObject, &IID_IKvObject> object;
  IKvObject* found = nullptr;
  if (workId.isNull() || !gpKvObjManager || gpKvObjManager->GetObjectByID(workId, &found) != S_OK || !found)
    return object;
  object = found;
  found->Release();  // the manager's reference; the pointer holds its own
  return object;
}

// A fresh reference from the referenced object: its parameter record at the stored reference's point
// (the entity's own placing of a point), begun as a copy of the stored one. False when the object is no
// entity or cannot place the point.
bool FreshReference(IKvObject* object, const KvGeometryParam& stored, KvGeometryParam& fresh) {
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  KvsQueryInterface(object, IID_IKvDbEntity, entity);
  if (!entity.p) return false;
  fresh = stored;
  return SUCCEEDED(entity->getParamAtPoint(stored.m_point, fresh));
}

// The geometry references of the dimension's platform dimension: each whose platform object exists is
// recomputed from that object; one whose value or kind differs replaces the stored reference and marks
// the platform dimension changed. A reference that cannot be recomputed or replaced stays as it was.
void RefreshReferences(const AcDbObjectId& dimensionId) {
  kvsWorkID workId;
  if (dimensionId.isNull() || !gIdsManager.LookupByAcadId(dimensionId, workId, false)) return;
  const MComQIPtr<IKvObject, &IID_IKvObject> dimension = PlatformObject(workId);
  if (!dimension.p) return;
  MComQIPtr<IKvDimensionReferences, &IID_IKvDimensionReferences> references;
  KvsQueryInterface(dimension.p, IID_IKvDimensionReferences, references);
  if (!references.p) return;
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> platform;
  KvsQueryInterface(dimension.p, IID_IKvDbObject, platform);
  for (std::int32_t i = 0; i < IKvDimensionReferences::kReferenceCount; ++i) {
    KvGeometryParam stored;
    if (FAILED(references->getReference(i, stored))) continue;
    const MComQIPtr<IKvObject, &IID_IKvObject> target = PlatformObject(stored.m_targetId);
    if (!target.p) continue;
    KvGeometryParam fresh;
    if (!FreshReference(target.p, stored, fresh)) continue;
    if (fresh.m_parameter == stored.m_parameter && fresh.m_kind == stored.m_kind) continue;
    const HRESULT hr = references->setReference(i, fresh);
    LOGERRIF(FAILED(hr), hr);
    if (SUCCEEDED(hr) && platform.p) platform->m_lStatus |= KVS_DB_CHANGED;
  }
}

// The owner of the object (a container's dictionary: its dimension); null when it does not open.
AcDbObjectId OwnerOf(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (id.isNull() || acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return {};
  const AcDbObjectId owner = object->ownerId();
  object->close();
  return owner;
}

void ConvertOne(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) return;
  const AcDbObjectId dictionaryId = object->ownerId();
  if (IsZombie(object) || !KvDbContainer2::cast(object)) {
    // The host could not make the container (a zombie, or a record it kept): removed all the same.
    object->erase();
    object->close();
    Unlink(dictionaryId);
    return;
  }
  object->close();

  RefreshReferences(OwnerOf(dictionaryId));

  if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) return;
  KvDbContainer2* container = KvDbContainer2::cast(object);
  const MComQIPtr<IKvDbObject, &IID_IKvDbObject> assoc(container ? container->m_pAssocObject.p : nullptr);
  object->erase();
  if (assoc.p) UpdateDimAssocObject(static_cast<IKvObject*>(static_cast<IKvDbObject*>(assoc.p)));
  object->close();
  Unlink(dictionaryId);
  Refresh(assoc.p);
}

}  // namespace

void ConvertOldDimAssocContainers(AcDbDatabase* database) {
  if (!database) return;
  const UndoRecordingGuard undoOff(database);
  AcDbObjectIdArray& pending = gDimAssocContainerIds;
  for (int i = pending.length() - 1; i >= 0; --i) {
    if (i >= pending.length()) continue;  // a conversion dropped entries behind this one
    const AcDbObjectId id = pending[i];
    if (!ComesFromDatabase(id, database)) continue;
    ConvertOne(id);
    int at = -1;
    if (pending.find(id, at)) pending.removeAt(at);
  }
}

void Fix266CommandBody(void* /*argument*/) {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database || !gpKvContext) return;
  const std::u16string question =
      kvs::gate::LoadGateString(AfxGetResourceHandle(), kvs::gate::IDS_FIX266_QUESTION);
  const KvsStringW caption = gpKvContext->GetName(0);
  if (MessageBoxW(gpKvContext->GetMainWnd(), question.c_str(), caption.GetString(), MB_ICONQUESTION | MB_YESNO) !=
      IDYES)
    return;

  int removed = 0;
  {
    const ObjManagerModeGuard mode(kFix266Mode);
    for (const auto& [containerId, ownerId] : FindContainers(database)) {
      AcDbObject* container = nullptr;
      if (acdbOpenObject(container, containerId, AcDb::kForRead) != Acad::eOk) continue;
      if (container->upgradeOpen() != Acad::eOk) {
        ReportError(KVS_NO_CODE, u"Error upgrading KvDbContainer2 state", kSource, __LINE__);
        container->close();
        continue;
      }
      if (container->erase() == Acad::eOk) ++removed;
      container->downgradeOpen();
      container->close();
    }
  }
  const std::u16string format =
      kvs::gate::LoadGateString(AfxGetResourceHandle(), kvs::gate::IDS_OBJECTS_EXPLODED);
  if (!format.empty()) acutPrintf(format.c_str(), removed);
}
