// CDbEntity's host link: the common entity properties written to and taken from a host entity.
#include <CDbEntity.h>

#include "EntCvt/CEntCvt.h"

#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>

#include <Host/AcDb.h>
#include <Host/AcDbHyperlink.h>

namespace {

// The pending linetype, by name (777) before code (262); a linetype the drawing lacks is reported and
// left as it is.
void WriteLinetype(AcDbEntity* pObj, const KvGeomExtendedPropArray& pending) {
  AcDbObjectId linetypeId;
  KvsStringW name;
  std::int32_t code = 0;
  if (pending.getSProperty(kGEP_LinetypeName, name))
    linetypeId = CEntCvt::GetLinetypeIdByName(name.GetString(), pObj->database(), true);
  else if (pending.getIProperty(kGEP_LinetypeCode, code))
    linetypeId = CEntCvt::GetLinetypeId(code, pObj->database());
  else
    return;
  LOGERRIF(linetypeId.isNull() || pObj->setLinetype(linetypeId, true) != Acad::eOk, E_FAIL);
}

// Replaces the entity's hyperlinks with the given ones, in order.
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
  delete pHC;
  RETERRIF(stored != Acad::eOk, E_FAIL);
  return S_OK;
}

}  // namespace

HRESULT CDbEntity::writeHostProperties(AcDbEntity* pObj) {
  RETERRIF(!pObj, E_INVALIDARG);
  // The pending values stay: the caller writes the rest of them and empties the cache.
  WriteLinetype(pObj, m_propCache);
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
  m_boundsDirty = true;
  return S_OK;
}
