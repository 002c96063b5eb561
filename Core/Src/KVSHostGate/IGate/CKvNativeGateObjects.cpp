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

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvsHostBridge.h>
#include <ikavrix.h>

#include <Host/AcDbProxy.h>
#include <Host/AcEd.h>
#include <Host/AcRx.h>

namespace {

// The platform document the object manager holds under a work id; empty when it holds none or the
// object is not a document.
IKvDocumentPtr PlatformDocument(const kvsWorkID& id) {
  IKvDocumentPtr document;
  IKvObject* object = nullptr;
  if (gpKvObjManager && gpKvObjManager->GetObjectByID(id, &object) == S_OK && object) {
    document = object;
    object->Release();
  }
  return document;
}

// True when the owner is a top document whose drawing is not the host object's database.
bool OwnerIsOtherDrawing(const kvsWorkID& ownerId, const AcDbObjectId& hostId) {
  IKvDocumentPtr document = PlatformDocument(ownerId);
  if (!document || document->isSub()) return false;
  const CKvDocument* native = AsDocument(document);
  return !native || native->database() != hostId.database();
}

}  // namespace

HRESULT CKvNativeGate::GetCurrentUCS(KvGeMatrix3d& matrix) {
  AcGeMatrix3d ucs;
  if (acedGetCurrentUCS(ucs) != Acad::eOk) ucs.setToIdentity();
  matrix = ac2kv(ucs);
  return S_OK;
}

HRESULT CKvNativeGate::crossedObject(const kvsWorkID& id) {
  try {
    CreateCrossedObjects();
    gpCrossedObjects->AddUnique(id);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CKvNativeGate::RedrawObject(const kvsWorkID& id) {
  AcDbEntity* entity = nullptr;
  if (OpenObject(entity, gIdsManager.getIdByKvsId(id), AcDb::kForWrite) == S_OK && entity) {
    entity->recordGraphicsModified(true);
    if (gbForcedDraw) entity->draw();
    CloseObject(entity);
  }
  if (gpKvTransManager) gpKvTransManager->UpdateDisplay();
  return S_OK;
}

HRESULT CKvNativeGate::GetWorkIdByHostId(kvsWorkID& id, const AcDbObjectId& hostId, bool create) {
  id.setNull();
  if (!hostId.isValid()) return E_FAIL;
  kvsWorkID found;
  if (!gIdsManager.LookupByAcadId(hostId, found, create) || found.isNull()) return E_FAIL;
  id = found;
  return S_OK;
}

HRESULT CKvNativeGate::GetHostIdByWorkId(AcDbObjectId& hostId, const kvsWorkID& id) {
  hostId = AcDbObjectId::kNull;
  return gIdsManager.LookupByKvsId(id, hostId) ? S_OK : E_FAIL;
}

bool CKvNativeGate::IndexFromColor(DWORD color, std::uint16_t& index) {
  Adesk::UInt16 hostIndex = index;
  const bool exact = CEntCvt::IndexFromColor(color, hostIndex);
  index = hostIndex;
  return exact;
}

DWORD CKvNativeGate::ColorFromWord(std::int16_t value) {
  return CEntCvt::ColorFromIndex(static_cast<Adesk::UInt16>(value));
}

HRESULT CKvNativeGate::IsProxy(const kvsWorkID& id) {
  AcDbObject* pEnt = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pEnt, gpIdsManager->getIdByKvsId(id), AcDb::kForRead), E_FAIL);
  const bool proxy = pEnt->isKindOf(AcDbProxyObject::desc()) || pEnt->isKindOf(AcDbProxyEntity::desc());
  pEnt->close();
  return proxy ? S_OK : S_FALSE;
}

GUID CKvNativeGate::QueryObjectClassID(const kvsWorkID& id, const kvsWorkID* ownerId) {
  const AcDbObjectId hostId = gIdsManager.getIdByKvsId(id);
  if (ownerId && OwnerIsOtherDrawing(*ownerId, hostId)) return GUID_NULL;
  if (hostId.isNull()) return GUID_NULL;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, hostId, AcDb::kForRead) != Acad::eOk) return GUID_NULL;
  const GUID classId = CEntCvt::QueryObjectClassID(object);
  object->close();
  return classId;
}

HRESULT CKvNativeGate::RebuildClassHierarchy() {
  if (m_bRebuildHierarchy) acrxBuildClassHierarchy();
  return S_OK;
}
