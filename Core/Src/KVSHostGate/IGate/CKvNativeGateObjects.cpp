// The native gate's slots on host objects and ids: the current coordinate system, crossed objects,
// redrawing, id conversions, colour conversions, the proxy test, class ids and the class hierarchy.
#include "IGate/CKvNativeGate.h"

#include "Documents/CKvDocument.h"
#include "EntCvt/CEntCvt.h"
#include "GateUtils/CrossedObjects.h"
#include "IGate/GateFlags.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "Managers/OwnerLookups.h"

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypServices.h>
#include <KvsHostBridge.h>
#include <ikavrix.h>

#include <Host/AcAp.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbProxy.h>
#include <Host/AcEd.h>
#include <Host/AcGeArrays.h>
#include <Host/AcRx.h>

#include <algorithm>

namespace {

// The platform document the object manager holds under a work id; empty when it holds none or the
// object is not a document.
IKvDocumentPtr PlatformDocument(const kvsWorkID& id) {
  IKvDocumentPtr document;
  IKvObject* object = nullptr;
  if (gpKvObjManager && gpKvObjManager->GetObjectByID(id, &object) == S_OK && object) {
    document = object;
    // The smart pointer holds its own reference by now, so the one returned by GetObjectByID is
    // given back.
    object->Release();
  }
  return document;
}

// What slot 37 answers when no distance is found.
constexpr double kNoDistance = 1.7e307;
// The last selection marker slot 37 asks a hatch about.
constexpr Adesk::IntPtr kLastHatchMarker = 9998;
// Slot 43's answer when no document holds the object.
constexpr HRESULT kNoDocument = static_cast<HRESULT>(0x8004BA0C);

// The platform object the object manager holds under a work id, as a database object; empty when none.
MComQIPtr<IKvDbObject, &IID_IKvDbObject> PlatformDbObject(const kvsWorkID& id) {
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> result;
  IKvObject* object = nullptr;
  if (gpKvObjManager && gpKvObjManager->GetObjectByID(id, &object) == S_OK && object) {
    result = object;
    object->Release();
  }
  return result;
}

// True when the owner is a top document whose drawing is not the host object's database.
bool OwnerIsOtherDrawing(const kvsWorkID& ownerId, const AcDbObjectId& hostId) {
  IKvDocumentPtr document = PlatformDocument(ownerId);
  // An owner that is unknown or a sub-document is not treated as a mismatch, so the caller goes on
  // to look at the object itself.
  if (!document || document->isSub()) return false;
  const CKvDocument* native = AsDocument(document);
  return !native || native->database() != hostId.database();
}

}  // namespace

HRESULT CKvNativeGate::GetCurrentUCS(KvGeMatrix3d& matrix) {
  AcGeMatrix3d ucs;
  // A failed query falls back to the identity matrix, so the caller gets a usable matrix and S_OK
  // either way.
  if (acedGetCurrentUCS(ucs) != Acad::eOk) ucs.setToIdentity();
  matrix = ac2kv(ucs);
  return S_OK;
}

HRESULT CKvNativeGate::crossedObject(const kvsWorkID& id) {
  try {
    CreateCrossedObjects();
    gpCrossedObjects->AddUnique(id);
  } catch (...) {
    // Whatever is thrown while the list is created or extended is turned into this one code, so no
    // exception leaves the slot.
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CKvNativeGate::RedrawObject(const kvsWorkID& id) {
  AcDbEntity* entity = nullptr;
  if (OpenObject(entity, gIdsManager.getIdByKvsId(id), AcDb::kForWrite) == S_OK && entity) {
    // Nothing in the entity is changed, so its graphics are marked as modified explicitly to have
    // the host display it anew. This needs the entity open for write.
    entity->recordGraphicsModified(true);
    if (gbForcedDraw) entity->draw();
    CloseObject(entity);
  }
  // The display update runs even when the object could not be opened, and the answer is S_OK in
  // both cases.
  if (gpKvTransManager) gpKvTransManager->UpdateDisplay();
  return S_OK;
}

HRESULT CKvNativeGate::GetWorkIdByHostId(kvsWorkID& id, const AcDbObjectId& hostId, bool create) {
  id.setNull();
  if (!hostId.isValid()) return E_FAIL;
  kvsWorkID found;
  // With create false, an object that has no work id yet gives E_FAIL. The output was set to null
  // first and is filled only on success.
  if (!gIdsManager.LookupByAcadId(hostId, found, create) || found.isNull()) return E_FAIL;
  id = found;
  return S_OK;
}

HRESULT CKvNativeGate::GetHostIdByWorkId(AcDbObjectId& hostId, const kvsWorkID& id) {
  hostId = AcDbObjectId::kNull;
  return gIdsManager.LookupByKvsId(id, hostId) ? S_OK : E_FAIL;
}

bool CKvNativeGate::IndexFromColor(DWORD color, std::uint16_t& index) {
  // A local of the host's type goes through the converter, seeded with the caller's value. It is
  // copied back even when the answer is false, so the caller's index can change without an exact
  // match.
  Adesk::UInt16 hostIndex = index;
  const bool exact = CEntCvt::IndexFromColor(color, hostIndex);
  index = hostIndex;
  return exact;
}

DWORD CKvNativeGate::ColorFromWord(std::int16_t value) {
  // The cast keeps the 16 bits and drops the sign: -2 is passed on as 65534.
  return CEntCvt::ColorFromIndex(static_cast<Adesk::UInt16>(value));
}

HRESULT CKvNativeGate::IsProxy(const kvsWorkID& id) {
  AcDbObject* pEnt = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pEnt, gpIdsManager->getIdByKvsId(id), AcDb::kForRead), E_FAIL);
  // Both classes are tested because proxy entities derive from AcDbEntity, not from
  // AcDbProxyObject.
  const bool proxy = pEnt->isKindOf(AcDbProxyObject::desc()) || pEnt->isKindOf(AcDbProxyEntity::desc());
  pEnt->close();
  // S_FALSE is also a success code, so callers must compare with S_OK rather than use SUCCEEDED.
  return proxy ? S_OK : S_FALSE;
}

GUID CKvNativeGate::QueryObjectClassID(const kvsWorkID& id, const kvsWorkID* ownerId) {
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  // An object outside the owner's drawing gets the same GUID_NULL as one that is missing or cannot
  // be opened.
  if (ownerId && OwnerIsOtherDrawing(*ownerId, hostId)) return GUID_NULL;
  if (hostId.isNull()) return GUID_NULL;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, hostId, AcDb::kForRead) != Acad::eOk) return GUID_NULL;
  const GUID classId = CEntCvt::QueryObjectClassID(object);
  object->close();
  return classId;
}

HRESULT CKvNativeGate::RebuildClassHierarchy() {
  // The host needs this after new runtime classes are registered. The flag is not reset here, so
  // each call rebuilds while it is set.
  if (m_bRebuildHierarchy) acrxBuildClassHierarchy();
  return S_OK;
}

double CKvNativeGate::DistanceToHatch(const kvsHatch& hatch, const KvGePoint3d& point) {
  // This hatch is a temporary on the stack that is never added to a database, so it needs no
  // close.
  AcDbHatch ahatch;
  ERRRET3(CEntCvt::ConvertHatch(&ahatch, hatch), kNoDistance);
  const AcGePoint3d pick = kv2ac(point);
  double nearest = kNoDistance;
  // Markers are tried upwards from 1 until the host refuses one. If markers 1 and 2 give distances
  // 5 and 3 and marker 3 is refused, the answer is 3; if marker 1 is refused, it is kNoDistance.
  for (Adesk::IntPtr marker = 1; marker <= kLastHatchMarker; ++marker) {
    AcGePoint3dArray snaps;
    AcGeIntArray geometryIds;
    if (ahatch.getOsnapPoints(AcDb::kOsModeNear, marker, pick, pick, AcGeMatrix3d::kIdentity, snaps, geometryIds) !=
        Acad::eOk)
      break;
    // Only the first snap point of a marker is measured; a marker that yields none leaves the
    // minimum as it was.
    if (snaps.length() > 0) nearest = std::min(nearest, pick.distanceTo(snaps[0]));
  }
  return nearest;
}

HRESULT CKvNativeGate::GuidToWorkId(IKvDocument* document, const GUID& guid, kvsWorkID& workId) {
  workId.setNull();
  if (!document) return E_INVALIDARG;
  CKvDocument* pNativeDoc = AsDocument(document);
  if (!pNativeDoc) return E_INVALIDARG;
  RETERRIF(!pNativeDoc->m_pDbBase, E_FAIL);
  AcAxDocLock lock(pNativeDoc->m_pDbBase);
  const AcDbHandle handle(KvGuidToHandle(guid));
  AcDbObjectId id;
  // The false argument means a handle unknown to this drawing is an error instead of having a new
  // id made for it.
  RETERRIF(Acad::eOk != pNativeDoc->m_pDbBase->getAcDbObjectId(id, false, handle), E_FAIL);
  // Passing true makes a work id when the object has none yet, so an object not met before can
  // still be answered.
  const kvsWorkID& found = gIdsManager.getKvsIdByAcadId(id, true);
  if (found.isNull()) return E_FAIL;
  workId = found;
  return S_OK;
}

HRESULT CKvNativeGate::WorkIdToGuid(const kvsWorkID& id, IKvDocument** document, GUID& guid) {
  if (document) *document = nullptr;
  guid = GUID_NULL;
  // A sub-entity stands for its owner.
  kvsWorkID objectId = id;
  KvSubentId subent;
  if (gpKvSubentIdent && gpKvSubentIdent->getSubentDataByID(id, subent) == S_OK) objectId = subent.owner;
  // This must follow the sub-entity step: for a sub-entity, the host id and the resulting guid are
  // those of its owner.
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(objectId);

  IKvDocumentPtr found;
  // The platform object names its own document when there is one. Otherwise the host object's
  // owner is looked up and the document manager is asked for the document under that owner's id.
  if (MComQIPtr<IKvDbObject, &IID_IKvDbObject> platform = PlatformDbObject(objectId)) {
    found = platform->getDocument();
  } else {
    kvsWorkID ownerId;
    if (!hostId.isNull() && KvGetOwnerWorkId(ownerId, nullptr, hostId) && gpKvDocManager)
      found = gpKvDocManager->GetDocumentById(ownerId);
  }
  if (!found) return kNoDocument;
  guid = KvHandleToGuid(hostId.handle().value());
  // Detach passes the reference to the caller, who must release it. Without an output pointer, the
  // smart pointer releases it on return.
  if (document) *document = found.Detach();
  return S_OK;
}
