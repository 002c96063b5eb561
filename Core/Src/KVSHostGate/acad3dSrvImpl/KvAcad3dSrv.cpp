// The host's 3D modeling server: installation and the sub-entity geometry of mesh-based objects.
#include "acad3dSrvImpl/KvAcad3dSrv.h"

#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "acad3dSrvImpl/CKv3dAcNativeBodyConstructor.h"

#include <Host/AcDb3dSolid.h>
#include <IKvEntities.h>
#include <KvTyp/KvTypCompanion.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/KvTypHits.h>
#include <KvsDebug.h>
#include <KvsIds.h>
#include <KvsPtr.h>

#include <cstdint>

namespace {

KvAcad3dSrv* gpAcad3dSrv = nullptr;

// True when the platform object of the id has an entity part of a mesh-based 3D class.
bool IsMeshBasedObject(const kvsWorkID& id) {
  if (!gpKvObjManager) return false;
  IKvObject* found = nullptr;
  if (gpKvObjManager->GetObjectByID(id, &found) != S_OK || !found) return false;
  const MComQIPtr<IKvEntity, &IID_IKvEntity> entity(found);
  found->Release();
  if (!entity) return false;
  const IID* type = entity->getTypeID();
  return type && (gpKvObjManager->GetClassFlags(*type) & KVS_CLASS_FLAG_MESH_BASED) != 0;
}

}  // namespace

KvAcad3dSrv::KvAcad3dSrv() : m_pPrevious(gp3dServer) {
  gp3dServer = this;
}

KvAcad3dSrv::~KvAcad3dSrv() {
  gp3dServer = m_pPrevious;
  m_pPrevious = nullptr;
}

HRESULT KvAcad3dSrv::GetSubentGeometry(const kvsComplexWorkID& subentId, DWORD /*flags*/,
                                       KvsEntityGeometry& geom) {
  geom.setNull();
  const kvsWorkID& id = subentId.getTargetId();
  RETERRIF(id.isNull(), E_INVALIDARG);
  RETERRIF(!gpKvSubentIdent, E_FAIL);

  HRESULT hr = S_OK;
  kvsWorkID idParent;
  const KvFEVRefKeyData* pRK = nullptr;
  gpKvSubentIdent->getSubentParent(id, idParent, pRK);
  if (idParent.isNull()) {
    ReportError(E_FAIL, u"LOGERRIF_OPER marco, expr:idParent.IsNull() ", __FILE__, __LINE__);
    return E_FAIL;
  }

  if (!pRK && IsMeshBasedObject(idParent)) {
    KvSubentId seid;
    if (gpKvSubentIdent->getSubentDataByID(id, seid) != S_OK) {
      ReportError(E_FAIL, u"RETERRIF marco, expr: !gpKvSubentIdent->getSubentDataByID(id, seid) ", __FILE__,
                  __LINE__);
      return E_FAIL;
    }
    kvsGetGeomFor3dMeshBasedObj_ocs(idParent, seid.marker, geom);
    LOGERRIF_OPER(geom.isNull(), E_FAIL);
    return hr;
  }
  if (!pRK) {
    ReportError(E_FAIL, u"LOGERRIF_OPER marco, expr:idParent.IsNull() || !pRK ", __FILE__, __LINE__);
    return E_FAIL;
  }
  RETERR(E_NOTIMPL);
}

IKv3dBodyHolderPtr KvAcad3dSrv::CreateBodyForObject(IKvObject* object) {
  IKvCompanion* companion = KvsCompanionOf(object);
  if (!companion) return {};
  const kvsWorkID id = object->getWorkID();
  if (id.isNull() || companion->companionId().isNull()) return {};
  if (companion->companionFlags() & KVS_COMPANION_REFRESH_PENDING) companion->refresh();

  if (!gpKvObjManager) return {};
  IKvObject* made = nullptr;
  if (FAILED(gpKvObjManager->CreateObject(CLSID_KvBodyHolder, &made, 0)) || !made) return {};
  IKv3dBodyHolderPtr holder(made);
  made->Release();
  if (!holder) return {};
  auto* body = dynamic_cast<CKv3dAcNativeBodyConstructor*>(holder->body());
  if (!body) return {};

  AcDbObject* host = nullptr;
  if (OpenObject(host, gIdsManager.getIdByKvsId(id), AcDb::kForRead) != S_OK || !host) return {};
  bool copied = true;
  if (const AcDb3dSolid* solid = AcDb3dSolid::cast(host)) {
    AcRxObject* copy = solid->clone();
    auto* copiedSolid = AcDb3dSolid::cast(copy);
    if (copiedSolid)
      body->SetSolid(copiedSolid);
    else
      delete copy;
    copied = copiedSolid != nullptr;
  }
  CloseObject(host);
  // A solid without a copy is a failure, not an empty body.
  LOGERRIF(!copied, E_FAIL);
  return copied ? holder : IKv3dBodyHolderPtr();
}

void KvCreate3dServer() {
  if (!gpAcad3dSrv) gpAcad3dSrv = new KvAcad3dSrv;
}

void KvDelete3dServer() {
  delete gpAcad3dSrv;
  gpAcad3dSrv = nullptr;
}

KvAcad3dSrv* KvCurrent3dServer() {
  return gpAcad3dSrv;
}
