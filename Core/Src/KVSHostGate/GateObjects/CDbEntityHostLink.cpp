// CDbEntity's host link: the common entity properties written to and taken from a host entity.
#include <CDbEntity.h>

#include "EntCvt/CEntCvt.h"
#include "GateObjects/EntityHostWriters.h"
#include "KVSHostGate/KvLayers.h"

#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>

#include <Host/AcDb.h>
#include <Host/AcDbHyperlink.h>

// Replaces the entity's whole hyperlink collection, so an empty list removes the links it had. The
// entity must already be open for write.
HRESULT WriteHyperlinks(AcDbEntity* pObj, const KvsArray<KvHyperlink>& hyperlinks) {
  RETERRIF(!pObj || !pObj->isWriteEnabled(), E_INVALIDARG);
  auto* pEHPE = AcDbEntityHyperlinkPE::cast(pObj->queryX(AcDbEntityHyperlinkPE::desc()));
  RETERRIF(!pEHPE, E_FAIL);
  AcDbHyperlinkCollection* pHC = nullptr;
  pEHPE->getHyperlinkCollection(pObj, pHC, false, true);
  RETERRIF(!pHC, E_FAIL);
  pHC->removeAll();
  for (int i = 0; i < hyperlinks.GetSize(); ++i)
    pHC->addTail(hyperlinks[i].m_name.GetString(), hyperlinks[i].m_description.GetString(),
                 hyperlinks[i].m_subLocation.GetString());
  const Acad::ErrorStatus stored = pEHPE->setHyperlinkCollection(pObj, pHC);
  // The collection belongs to this function. It is deleted before the status is tested, so the
  // failure return does not leak it.
  delete pHC;
  RETERRIF(stored != Acad::eOk, E_FAIL);
  return S_OK;
}

// The result tells whether a layer name was pending, not whether it was applied: a refused
// setLayer is logged and still gives true.
bool WritePendingLayer(AcDbEntity* pEnt, const KvGeomExtendedPropArray& pending, AcDbDatabase* database) {
  KvsStringW layer;
  if (!pending.getSProperty(kGEP_LayerName, layer)) return false;
  // An entity not yet added to a database has none of its own, hence the last step to the working
  // database.
  if (!database) database = pEnt->database();
  if (!database) database = acdbHostApplicationServices()->workingDatabase();
  AcDbObjectId layerId;
  KvGetLayerId(layerId, layer.GetString(), true, database);
  LOGERRIF(!layerId.isNull() && pEnt->setLayer(layerId, true) != Acad::eOk, E_FAIL);
  return true;
}

// A pending name wins over a pending code. With neither, the result is false and the code argument
// is left untouched.
bool WritePendingLinetype(AcDbEntity* pObj, const KvGeomExtendedPropArray& pending, std::int32_t* code) {
  AcDbObjectId linetypeId;
  KvsStringW name;
  std::int32_t pendingCode = 0;
  const bool byName = pending.getSProperty(kGEP_LinetypeName, name);
  if (byName)
    linetypeId = CEntCvt::GetLinetypeIdByName(name.GetString(), pObj->database(), true);
  else if (pending.getIProperty(kGEP_LinetypeCode, pendingCode))
    linetypeId = CEntCvt::GetLinetypeId(pendingCode, pObj->database());
  else
    return false;
  LOGERRIF(linetypeId.isNull() || pObj->setLinetype(linetypeId, true) != Acad::eOk, E_FAIL);
  // After a write by name, the code is taken from the linetype the entity now carries. After a
  // write by code, the pending code is passed back as it was.
  if (code) *code = byName ? CEntCvt::GetLinetypeCode(pObj->linetypeId()) : pendingCode;
  return true;
}

HRESULT CDbEntity::writeHostProperties(AcDbEntity* pObj) {
  RETERRIF(!pObj, E_INVALIDARG);
  // The pending values stay: the caller writes the rest of them and empties the cache.
  WritePendingLinetype(pObj, m_propCache);
  // Clearing the flag and the list makes getHyperlinks read from the host entity again.
  if (m_lStatus & KVS_DB_HYPERLINKS_SET) {
    WriteHyperlinks(pObj, m_hyperlinks);
    m_lStatus &= ~KVS_DB_HYPERLINKS_SET;
    m_hyperlinks.RemoveAll();
  }
  return S_OK;
}

HRESULT CDbEntity::readHostProperties(AcDbEntity* pObj) {
  RETERRIF(!pObj, E_INVALIDARG);
  // The getters fill the cache from the host entity again on their next call.
  m_propCache.removeAll();
  // Makes getBoundingBox work the box out afresh instead of returning m_cachedBounds.
  m_boundsDirty = true;
  return S_OK;
}
