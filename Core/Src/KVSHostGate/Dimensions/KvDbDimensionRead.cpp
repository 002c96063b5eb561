// The adapter reading its host dimension: the whole read of a host object, and the re-read once per
// refresh stamp.
#include "Dimensions/KvDbDimension.h"

#include "GateObjects/XdataStream.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

#include <CKvDbObject.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcDb.h>
#include <Host/AcDbDimensions.h>

HRESULT KvDbDimension::readFromHost(AcDbObject* pObj) {
  if (!m_pSink.p) return E_POINTER;
  if (!pObj || !pObj->isReadEnabled()) return E_ACCESSDENIED;
  AcDbEntity* pEnt = AcDbEntity::cast(pObj);
  if (!pEnt) return E_INVALIDARG;
  AcDbDimension* pDim = AcDbDimension::cast(pEnt);

  m_propCache.removeAll();
  m_ownerId = gIdsManager.getKvsIdByAcadId(pEnt->ownerId(), true);
  if (pDim) m_dimScale = pDim->dimscale();

  // The extents of a dimension in another drawing would be taken against the wrong drawing's state.
  m_bound.invalidate();
  if (pEnt->database() == acdbHostApplicationServices()->workingDatabase()) {
    AcDbExtents extents;
    if (pEnt->getGeomExtents(extents) == Acad::eOk)
      m_bound.set(ac2kv(extents.minPoint()), ac2kv(extents.maxPoint()));
  }

  readHostProperties(pEnt);
  LOGERR2(ReadStreamFromXdata(pEnt, KVS_XDATA_APP, m_xdataNames, m_xdataValues));
  return get(m_pSink.p, pDim);
}

HRESULT KvDbDimension::refreshFromHost() {
  if (!gpKvObjManager) return S_FALSE;
  const LONG stamp = gpKvObjManager->GetRefreshStamp();
  if (stamp == m_lStamp || gpKvObjManager->IsRefreshSuspended() || !m_acadId) return S_FALSE;
  m_lStamp = stamp;

  AcDbObject* pObj = nullptr;
  if (FAILED(OpenObject(pObj, m_acadId, AcDb::kForRead)) || !pObj) return S_OK;
  AcDbEntity* pEnt = AcDbEntity::cast(pObj);
  if (!pEnt) {
    CloseObject(pObj);
    return E_POINTER;
  }
  // A read that fails is the caller's to know: the platform dimension may be left half-read.
  const HRESULT hr = readFromHost(pEnt);
  LOGERR2(hr);
  if (const AcDbDimension* pDim = AcDbDimension::cast(pEnt)) m_dimScale = pDim->dimscale();
  CloseObject(pObj);
  return FAILED(hr) ? hr : S_OK;
}
