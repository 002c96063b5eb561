// CKvImageRef: a new host raster image added to a document, with its definition found or made in the
// drawing's image dictionary.
#include "GateObjects/CKvImageRef.h"

#include <CKvDbEntity.h>
#include <Host/AcDbDictionary.h>
#include <Host/AcDbRasterImage.h>
#include <KvsDebug.h>
#include <Windows/Strings.h>

#include "EntCvt/CEntCvt.h"
#include "EventsCaller/CEventsCaller.h"
#include "GateObjects/CKvBlockRefSupport.h"
#include "Managers/IdLinkMap.h"

using kvs::gate::blockref::ImplementingObject;

namespace {

// The definition of the image dictionary whose source file name equals the name, case ignored; null
// when none. Entries that do not open are logged and passed over.
AcDbObjectId FindDefinition(AcDbDictionaryIterator* pDI, const KvsStringW& fileName) {
  AcDbObjectId found;
  for (; !pDI->done(); pDI->next()) {
    AcDbObject* pObj = nullptr;
    CONTINUEERRIF(Acad::eOk != pDI->getObject(pObj, AcDb::kForRead), E_FAIL);
    const auto* pRID = AcDbRasterImageDef::cast(pObj);
    const bool same = pRID && fileName.CompareNoCase(pRID->sourceFileName()) == 0;
    if (same) found = pObj->objectId();
    pObj->close();
    if (same) break;
  }
  return found;
}

// A new definition of the file under the host's suggested name, loaded; its id, null when the
// dictionary refused it (the definition is then deleted: it is in no drawing).
AcDbObjectId AddDefinition(AcDbDictionary* pD, const KvsStringW& fileName) {
  auto* pRID = new AcDbRasterImageDef;
  ACHAR name[260] = {};
  AcDbObjectId id;
  // The platform's file name: a name the host refuses makes no definition.
  if (pRID->setSourceFileName(fileName.GetString()) != Acad::eOk ||
      AcDbRasterImageDef::suggestName(pD, fileName.GetString(), name, 260) != Acad::eOk ||
      pD->setAt(name, pRID, id) != Acad::eOk) {
    delete pRID;
    return AcDbObjectId();
  }
  pRID->load();
  pRID->close();
  return id;
}

}  // namespace

HRESULT CKvImageRef::addToDocument(const AcDbObjectId& idBlockTableRecord, const AcDbObjectId& idLayer) {
  const MObjPtr<CKvDbEntity> pDbEnt = ImplementingObject(owner());
  RETERRIF(!pDbEnt.p, E_FAIL);

  AcDbDatabase* pDb = idBlockTableRecord.database();
  AcDbObjectId idDict = AcDbRasterImageDef::imageDictionary(pDb);
  if (idDict.isNull()) AcDbRasterImageDef::createImageDictionary(pDb, idDict);
  RETERRIF(idDict.isNull(), E_FAIL);

  AcDbDictionaryIterator* pDI = nullptr;
  AcDbDictionary* pD = nullptr;
  if (acdbOpenObject(pD, idDict, AcDb::kForRead) == Acad::eOk) {
    pDI = pD->newIterator();
    pD->close();
  }
  RETERRIF(!pDI, E_FAIL);
  AcDbObjectId idRID = FindDefinition(pDI, m_fileName);
  delete pDI;

  if (idRID.isNull()) {
    pD = nullptr;
    RETERRIF(Acad::eOk != acdbOpenObject(pD, idDict, AcDb::kForWrite), E_FAIL);
    idRID = AddDefinition(pD, m_fileName);
    pD->close();
  }
  RETERRIF(idRID.isNull(), E_FAIL);

  auto* pRI = new AcDbRasterImage;
  // The drawing's own layer (none: the current one stays) and the definition found or made here.
  if (!idLayer.isNull()) (void)pRI->setLayer(idLayer, true, false);
  (void)pRI->setImageDefId(idRID);
  if (FAILED(writeToImage(pRI))) {
    // Values the host refuses: the image is in no drawing yet.
    delete pRI;
    return E_FAIL;
  }
  AcDbObjectId newId;
  const bool appended = AddToSpace(pRI, newId, idBlockTableRecord);
  if (appended) pDbEnt.p->m_acadId = newId;
  if (!appended) {
    // Not in a drawing: nobody else will free it.
    delete pRI;
    ReportError(E_FAIL, KVS_MACRO_COND_TEXT_(RETERRIF, "!AddToSpace(pRI, pDbEnt.p->m_acadId, idBlockTableRecord)"),
                __FILE__, __LINE__);
    return E_FAIL;
  }
  gGateAppending = true;
  pRI->close();
  gGateAppending = false;

  gIdsManager.Link(getWorkID(), pDbEnt.p->m_acadId);
  kvsWorkID spaceWorkId;
  gIdsManager.LookupByAcadId(idBlockTableRecord, spaceWorkId, true);
  pDbEnt.p->m_ownerId = spaceWorkId;
  return S_OK;
}
