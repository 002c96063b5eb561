// CKvUnknownEntity: identity, covering, stream and the factory of foreign entities.
#include "GateObjects/CKvUnknownEntity.h"

#include <Host/AcDb.h>
#include <Host/AcDbWipeout.h>
#include <KvTyp/KvTypStream.h>
#include <KvsDebug.h>
#include <KvsDefaults.h>

#include "EntCvt/CEntCvt.h"
#include "KVSHostGate/KvRxObjectExtension.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

namespace {

// The extension the entity's class carries, or null.
KvRxObjectExtension* ExtensionOf(AcDbEntity* entity) {
  return KvRxObjectExtension::cast(entity->isA()->queryX(KvRxObjectExtension::desc()));
}

// The host entity of a work id, opened through OpenObject; null when it does not open.
AcDbEntity* OpenByWorkId(const kvsWorkID& workId, AcDb::OpenMode mode) {
  AcDbEntity* entity = nullptr;
  if (FAILED(OpenObject(entity, gIdsManager.getIdByKvsId(workId), mode))) return nullptr;
  return entity;
}

// The owner as a database entity, or empty.
MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> OwnerEntity(IKvDbObject* owner) {
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
  if (owner) KvsQueryInterface(static_cast<IKvObject*>(owner), IID_IKvDbEntity, entity);
  return entity;
}

}  // namespace

CKvUnknownEntity::CKvUnknownEntity() {
  entityFlags() = 0;
}

HRESULT CKvUnknownEntity::getInsertPoint(KvGePoint3d& /*point*/) {
  return KVS_LOGGED_NOTIMPL("IKvAlienEntity", "getInsertPoint()");
}

HRESULT CKvUnknownEntity::getCoveringGeometry(kvsGeomEntArray& items) {
  AcDbEntity* pEnt = OpenByWorkId(getWorkID(), AcDb::kForRead);
  if (!pEnt) return E_FAIL;
  HRESULT hr = E_FAIL;
  KvsEntityGeometry outline;
  if (AcDbWipeout::cast(pEnt) && SUCCEEDED(CEntCvt::GetEntityGeometry(outline, pEnt))) {
    items.Add(outline);
    hr = S_OK;
  }
  CloseObject(pEnt);
  return hr;
}

HRESULT CKvUnknownEntity::attachHostEntity(AcDbEntity* pEnt, double* linetypeScale) {
  m_className = pEnt->isA()->name();
  m_classGuid = CEntCvt::QueryObjectClassID(pEnt);
  m_propsDirty = true;
  KvRxObjectExtension* extension = ExtensionOf(pEnt);
  if (!extension) {
    entityFlags() = 0;
    if (linetypeScale) *linetypeScale = pEnt->linetypeScale();
    return S_OK;
  }
  if (extension->isCovering(pEnt)) {
    entityFlags() = KVS_ALIEN_COVERING_FLAGS;
    m_coveredIds.RemoveAll();
    AcDbObjectIdArray ids(0, 8);
    if (extension->getCoveredIds(pEnt, ids)) gIdsManager.LookupByAcadIds(m_coveredIds, ids, true);
  } else {
    entityFlags() = 0;
  }
  if (extension->hasLinetypeScale(pEnt) && linetypeScale) *linetypeScale = extension->linetypeScale(pEnt);
  return S_OK;
}

HRESULT CKvUnknownEntity::addToDocument(const AcDbObjectId& /*idTableRecord*/,
                                        const AcDbObjectId& /*idLayer*/) {
  return E_NOTIMPL;
}

HRESULT CKvUnknownEntity::write(IKvsStream* pStream) {
  HRESULT hr = pStream->putVersion(1, 0, 1);
  if (SUCCEEDED(hr) && pStream->getMode() == KVS_STREAM_COPY) {
    hr = pStream->writeString(m_className.GetString());
    if (SUCCEEDED(hr)) {
      if (auto pDbEnt = OwnerEntity(owner())) {
        kvsGeomEntArray geometry;
        pDbEnt->explode(geometry);
        hr = pStream->writeGeometryList(geometry);
      }
    }
    if (SUCCEEDED(hr)) hr = pStream->writeGuid(m_classGuid);
  }
  if (SUCCEEDED(hr)) hr = pStream->writeVersionBlockEnd();
  return FAILED(hr) ? hr : S_OK;
}

// The values are read into locals and taken only when the whole block reads: a damaged block changes
// nothing and answers the stream's failure.
HRESULT CKvUnknownEntity::read(IKvsStream* pStream) {
  std::int32_t major = 0, minor = 0, third = 0;
  HRESULT hr = pStream->getVersion(&major, &minor, &third);
  if (FAILED(hr)) return hr;
  KvsStringW className;
  kvsGeomEntArray covered;
  GUID classGuid = m_classGuid;
  const bool copy = major != 0 && pStream->getMode() == KVS_STREAM_COPY;
  const auto pDbEnt = copy ? OwnerEntity(owner()) : MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>();
  if (copy) {
    hr = pStream->readString(className);
    if (SUCCEEDED(hr) && pDbEnt) hr = pStream->readGeometryList(covered);
    if (SUCCEEDED(hr) && third >= 1) hr = pStream->readGuid(classGuid);
  }
  if (SUCCEEDED(hr)) hr = pStream->readVersionBlockEnd();
  if (FAILED(hr)) return hr;
  if (!copy) return S_OK;
  m_className = className;
  if (pDbEnt) covering().Swap(covered);
  m_classGuid = classGuid;
  return S_OK;
}

HRESULT CKvUnknownEntity::updateCovering() {
  AcDbEntity* pEnt = OpenByWorkId(getWorkID(), AcDb::kForWrite);
  if (!pEnt) return E_FAIL;
  HRESULT hr = E_NOTIMPL;
  if (KvRxObjectExtension* extension = ExtensionOf(pEnt)) {
    AcDbObjectIdArray ids(0, 8);
    gIdsManager.getIdsByKvsIds(ids, m_coveredIds);
    hr = extension->setCoveredIds(pEnt, ids) ? S_OK : E_FAIL;
  }
  CloseObject(pEnt);
  return hr;
}

HRESULT CKvUnknownEntity::updateOriginalCache() {
  const auto pDbEnt = OwnerEntity(owner());
  RETERRIF(!pDbEnt.p, E_FAIL);
  m_2dOriginalCache.RemoveAll();
  return pDbEnt->explode(m_2dOriginalCache);
}

HRESULT CKvUnknownEntity::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (riid == IID_IKvAlienEntity2) {
    *ppv = static_cast<IKvAlienEntity2*>(this);
    AddRef();
    return S_OK;
  }
  if (riid == m_classGuid) {
    *ppv = static_cast<IKvObject*>(static_cast<IKvAlienEntity*>(this));
    AddRef();
    return S_OK;
  }
  if (riid == IID_IKvCdEntity) {
    if (!answersCd()) return E_FAIL;
    *ppv = static_cast<IKvCdEntity*>(this);
    AddRef();
    return S_OK;
  }
  return IKvAlienEntity::QueryInterface(riid, ppv);
}

const IID* CKvUnknownEntity::getTypeID() {
  return m_classGuid == GUID_NULL ? &IID_IKvAlienEntity : &m_classGuid;
}

bool CKvUnknownEntity::isKindOf(REFIID id) {
  if (id == IID_IKvCdEntity) return answersCd();
  if (id == m_classGuid) return true;
  return IKvEntity::isKindOf(id);
}
