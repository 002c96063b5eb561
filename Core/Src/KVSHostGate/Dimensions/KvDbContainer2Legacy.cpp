// The legacy dimension associativity container's record (class "KvDbContainer"), read by a container
// made with the old-format flag: its data go into the dimension's platform object, and the container
// waits in gDimAssocContainerIds for the conversion after the drawing is opened.
//
// Implementation notes: the counts are checked against what the filer still holds before anything is
// allocated (KvFiledCountFits, KvFiledLengthFits); the first read error ends the read with 301. Every
// refusal queues the container, so the conversion removes it with its dictionary entry.
#include "Dimensions/KvDbContainer2.h"
#include "Dimensions/KvDbContainer2Stream.h"

#include "Dimensions/DimAssocContainers.h"
#include "GateObjects/CAcGateStreamIdsWatcher.h"
#include "Managers/IdLinkMap.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypStream.h>
#include <KvsDebug.h>

#include <vector>

namespace {

// The host's answer when no platform stream or object can be made for a read.
constexpr Acad::ErrorStatus kCannotMake = static_cast<Acad::ErrorStatus>(53);

void Queue(const AcDbObjectId& containerId) {
  if (!containerId.isNull() && !gDimAssocContainerIds.contains(containerId)) gDimAssocContainerIds.append(containerId);
}

// The platform object registered under the work id, as a database object; null when there is none.
MComQIPtr<IKvDbObject, &IID_IKvDbObject> LoadedObject(const kvsWorkID& workId) {
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> object;
  IKvObject* found = nullptr;
  if (workId.isNull() || !gpKvObjManager || gpKvObjManager->GetObjectByID(workId, &found) != S_OK || !found)
    return object;
  KvsQueryInterface(found, IID_IKvDbObject, object);
  found->Release();  // the manager's reference; the query holds its own
  return object;
}

// A new platform object of the class, in no document; null when the manager cannot make one.
MComQIPtr<IKvDbObject, &IID_IKvDbObject> NewObject(const GUID& classId) {
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> object;
  IKvObject* made = nullptr;
  if (!gpKvObjManager || FAILED(gpKvObjManager->CreateObject(classId, &made, 0)) || !made) return object;
  KvsQueryInterface(made, IID_IKvDbObject, object);
  made->Release();  // the manager's reference
  return object;
}

}  // namespace

Acad::ErrorStatus KvDbContainer2::readOldFormat(AcDbDwgFiler* filer) {
  const AcDbObjectId own = objectId();
  const auto refuse = [&](Acad::ErrorStatus status) {
    Queue(own);
    return status;
  };

  // 1. The marker real, then the base fields.
  double marker = 0.0;
  if (!KvFiledReadOk(filer, filer->readDouble(&marker)) || marker != 0.0)
    return refuse(Acad::eRecordNotReadable);
  if (const Acad::ErrorStatus status = AcDbObject::dwgInFields(filer); status != Acad::eOk) return refuse(status);

  // 2. The class id; the dimension's platform object becomes the association object, else a new one.
  GUID classId = GUID_NULL;
  if (!KvFiledReadOk(filer, filer->readBytes(&classId, sizeof classId)))
    return refuse(Acad::eRecordNotReadable);
  AcDbObjectId dimId;
  dimensionId(dimId);
  kvsWorkID workId;
  if (!dimId.isNull()) gIdsManager.LookupByAcadId(dimId, workId, true);
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> assoc = LoadedObject(workId);
  if (!assoc.p) {
    assoc = NewObject(classId);
    if (!assoc.p) return refuse(kCannotMake);
    if (assoc->getWorkID() != workId) {
      workId = assoc->getWorkID();
      dimId = gIdsManager.getIdByKvsId(workId);
    }
  }

  // 3. The stream, the byte count, the bytes and the ids they name.
  KvsStreamPtr stream;
  if (FAILED(kvsCreateStream(stream)) || !stream.p) return refuse(kCannotMake);
  Adesk::Int32 length = 0;
  if (!KvFiledReadOk(filer, filer->readInt32(&length)) || !KvFiledLengthFits(filer, length))
    return refuse(Acad::eRecordNotReadable);
  CAcGateStreamIdsWatcher watcher;
  if (length != 0) {
    std::vector<BYTE> bytes(static_cast<std::size_t>(length));
    if (!KvFiledReadOk(filer, filer->readBytes(bytes.data(), static_cast<Adesk::UIntPtr>(length))))
      return refuse(Acad::eRecordNotReadable);
    Adesk::Int32 count = 0;
    if (!KvFiledReadOk(filer, filer->readInt32(&count)) || !KvFiledCountFits(filer, count, KVS_MAX_FILED_IDS))
      return refuse(Acad::eRecordNotReadable);
    AcDbObjectIdArray ids(0, 8);
    for (Adesk::Int32 i = 0; i < count; ++i) {
      AcDbObjectId id;
      if (!KvFiledReadOk(filer, filer->readSoftPointerId(&id))) return refuse(Acad::eRecordNotReadable);
      if (own.isNull()) id.setNull();
      ids.append(id);
    }
    watcher.Ids() = KvWatchedAssocIds(ids, dimId);
    if (stream->setStreamRawData(bytes.data(), static_cast<DWORD>(length)) != S_OK) return refuse(kCannotMake);
    stream->resetRead();
    HRESULT hr = E_FAIL;
    {
      StreamIdsWatcherRun watching(watcher);
      try {
        hr = assoc->read(stream.p);
      } catch (...) {
        hr = E_FAIL;
      }
    }
    LOGERRIF(FAILED(hr), hr);
  }
  if (!workId.isNull()) assoc->m_ID = workId;
  assoc->m_lChangeCount = 0;

  // 4. Registered as loaded when the manager does not hold it yet; bound to its dimension.
  if (!dimId.isNull() && gpKvObjManager && !gpKvObjManager->IsKnownObject(assoc->getWorkID()))
    gpKvObjManager->RegisterObject(assoc.p);
  KvBindAssocDimension(assoc.p, dimId, KvOwnerOfHostObject(dimId));
  assoc->m_lStatus &= ~KVS_DB_CHANGED;
  m_pAssocObject = assoc.p;
  m_classId = classId;
  m_dimensionId = dimId;
  Queue(own);
  return filer->filerStatus();
}
