// CKvDbObject's host binding: writing changes back into the host object, reloading from it once per
// refresh stamp, and marking it modified for undo.
#include <CKvDbObject.h>

#include "GateObjects/XdataStream.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"
#include "Managers/OwnerLookups.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDb.h>

HRESULT CKvDbObject::update() {
  const HRESULT hr = CDbObjectPrototype::update();
  const AcDbObjectId hostId = m_acadId;
  if (hostId.isErased()) {
    m_lStatus |= KVS_DB_HOST_GONE;
    m_lStatus &= ~(KVS_DB_DEPENDENTS_CHANGED | KVS_DB_XDATA_CHANGED);
    return KVS_E_HOST_OBJECT_ERASED;
  }
  if (FAILED(hr)) {
    if (hr == KVS_E_CHANGE_REFUSED) m_lStatus &= ~(KVS_DB_DEPENDENTS_CHANGED | KVS_DB_XDATA_CHANGED | KVS_DB_CHANGED);
    return hr;
  }
  if (!m_acadId) return S_FALSE;

  AcDbObject* pObj = nullptr;
  // The first refusal of the named values, answered once everything else is done.
  HRESULT xdataHr = S_OK;
  if (m_lStatus & (KVS_DB_DEPENDENTS_CHANGED | KVS_DB_XDATA_CHANGED)) {
    ERRRET2(OpenObject(pObj, m_acadId, AcDb::kForWrite));
    if (!pObj) return E_FAIL;
    pObj->assertWriteEnabled(false, true);
    if (m_lStatus & KVS_DB_DEPENDENTS_CHANGED) syncPersistentReactors(pObj);
    if (m_lStatus & KVS_DB_XDATA_CHANGED) {
      LOGERR2(xdataHr = WriteStreamToXdata(pObj, KVS_XDATA_APP, m_xdataNames, m_xdataValues));
      m_lStatus &= ~KVS_DB_XDATA_CHANGED;
    }
  }
  if (hr != S_FALSE && hr != KVS_S_UNCHANGED) {
    if (!pObj) {
      ERRRET2(OpenObject(pObj, m_acadId, AcDb::kForWrite));
      if (!pObj) return E_FAIL;
    }
    pObj->assertWriteEnabled(false, true);
    CloseObject(pObj);
    m_lStatus &= ~(KVS_DB_CHANGED | KVS_DB_HOST_MARKED);
  } else if (pObj) {
    CloseObject(pObj);
  }
  return FAILED(xdataHr) ? xdataHr : hr;
}

HRESULT CKvDbObject::syncEntity(const kvsWorkID* /*id*/) {
  if (!gpKvObjManager) return S_FALSE;
  const LONG stamp = gpKvObjManager->GetRefreshStamp();
  if (stamp == m_lStamp || gpKvObjManager->IsRefreshSuspended() || !m_acadId) return S_FALSE;
  m_lStamp = stamp;
  KvResolveObjectDocument(m_ownerId, m_lStatus, nullptr, m_acadId, true);
  if (m_lStatus & KVS_DB_HOST_GONE) return KVS_E_HOST_OBJECT_ERASED;
  AcDbObject* pObj = nullptr;
  const HRESULT opened = OpenObject(pObj, m_acadId, AcDb::kForRead);
  if (!pObj) return FAILED(opened) ? opened : E_FAIL;
  loadDependentIds(pObj);
  HRESULT xdataHr = S_OK;
  LOGERR2(xdataHr = ReadStreamFromXdata(pObj, KVS_XDATA_APP, m_xdataNames, m_xdataValues));
  CloseObject(pObj);
  return FAILED(xdataHr) ? xdataHr : S_OK;
}

HRESULT CKvDbObject::markHostModified() {
  if (!m_acadId || (m_lStatus & KVS_DB_HOST_MARKED) || m_hostStamp == m_lStamp) return S_OK;
  AcDbObject* pObj = nullptr;
  if (FAILED(OpenObject(pObj, m_acadId, AcDb::kForWrite)) || !pObj) return E_ACCESSDENIED;
  pObj->assertWriteEnabled(true, true);
  m_hostStamp = m_lStamp;
  m_lStatus |= KVS_DB_HOST_MARKED;
  CloseObject(pObj);
  return S_OK;
}
