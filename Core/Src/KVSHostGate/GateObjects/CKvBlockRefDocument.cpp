// CKvBlockRef: the block's entities, the document of its definition, and a new host reference added to a
// document.
#include "GateObjects/CKvBlockRef.h"

#include <CKvDbEntity.h>
#include <Host/AcDb.h>
#include <Host/AcDbAttribute.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSymbolTables.h>
#include <IKvDocuments.h>
#include <IKvNativeGate.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include "Documents/CKvDocumentManager.h"
#include "EntCvt/CEntCvt.h"
#include "EventsCaller/CEventsCaller.h"
#include "GateObjects/CKvBlockRefSupport.h"
#include "KVSHostGate/KvExplode.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

using kvs::gate::blockref::ImplementingObject;

namespace {

// A fresh work id (a new GUID, index -1) linked to the host id; the null id when the link is refused.
kvsWorkID NewLinkedWorkId(const AcDbObjectId& hostId) {
  GUID guid = GUID_NULL;
  if (FAILED(CoCreateGuid(&guid))) return kvsWorkID();
  const kvsWorkID id(guid);
  return gIdsManager.Link(id, hostId) ? id : kvsWorkID();
}

// Appends the work ids of the block's entities: the gate's own where it has one (made when missing),
// otherwise a fresh one linked to the entity.
void AppendBlockEntities(const AcDbBlockReference* pBR, KvsArray<kvsWorkID>& ids) {
  AcDbBlockTableRecord* pRecord = nullptr;
  if (acdbOpenObject(pRecord, pBR->blockTableRecord(), AcDb::kForRead) != Acad::eOk) return;
  AcDbBlockTableRecordIterator* pIter = nullptr;
  if (pRecord->newIterator(pIter) == Acad::eOk && pIter) {
    for (pIter->start(); !pIter->done(); pIter->step()) {
      AcDbObjectId entityId;
      if (pIter->getEntityId(entityId) != Acad::eOk) continue;
      kvsWorkID id;
      if (gpKvNativeGate && SUCCEEDED(gpKvNativeGate->GetWorkIdByHostId(id, entityId, true))) {
        ids.Add(id);
        continue;
      }
      AcDbEntity* pEnt = nullptr;
      if (FAILED(OpenObject(pEnt, entityId, AcDb::kForRead))) continue;
      if (const kvsWorkID made = NewLinkedWorkId(entityId); !made.isNull()) ids.Add(made);
      CloseObject(pEnt);
    }
    delete pIter;
  }
  pRecord->close();
}

// Explodes the reference and appends each part to the reference's own space with a new linked work id.
// A part the space refuses is deleted: it is in no drawing.
void AppendExplodedParts(AcDbBlockReference* pBR, KvsArray<kvsWorkID>& ids) {
  KvExplodedParts parts;
  if (FAILED(KvExplodeEntity(pBR, parts.Array(), pBR->database(), false, false, false, false))) return;
  const AcDbObjectId spaceId = pBR->ownerId();
  for (int i = 0; i < parts.Length(); ++i) {
    AcDbEntity* part = parts.Take(i);
    AcDbObjectId partId;
    if (!AddToSpace(part, partId, spaceId)) {
      delete part;
      continue;
    }
    if (const kvsWorkID made = NewLinkedWorkId(partId); !made.isNull()) ids.Add(made);
    CloseObject(part);
  }
}

}  // namespace

HRESULT CKvBlockRef::getEntities(KvsArray<kvsWorkID>& ids, bool explode) {
  if (m_isXref) return E_ACCESSDENIED;
  const MObjPtr<CKvDbEntity> pDbEnt = ImplementingObject(owner());
  if (!pDbEnt) return S_OK;
  AcDbEntity* pEnt = nullptr;
  if (FAILED(OpenObject(pEnt, pDbEnt.p->m_acadId, AcDb::kForRead))) return S_OK;
  if (AcDbBlockReference* pBR = AcDbBlockReference::cast(pEnt)) {
    if (explode)
      AppendExplodedParts(pBR, ids);
    else
      AppendBlockEntities(pBR, ids);
  }
  CloseObject(pEnt);
  return S_OK;
}

MComQIPtr<IKvDocument, &IID_IKvDocument> CKvBlockRef::getBlockDocument() {
  const MObjPtr<CKvDbEntity> pDbEnt = ImplementingObject(owner());
  RETERRIF3(!pDbEnt.p, E_FAIL, IKvDocumentPtr());
  IKvDocumentPtr document;
  AcDbEntity* pEnt = nullptr;
  if (FAILED(OpenObject(pEnt, pDbEnt.p->m_acadId, AcDb::kForRead))) return document;
  if (const AcDbBlockReference* pBR = AcDbBlockReference::cast(pEnt))
    document = gKvDocManager.GetSpaceDocument(pBR->blockTableRecord(), false);
  CloseObject(pEnt);
  return document;
}

namespace {

// An attribute for every variable attribute definition of the block, set up under the reference's
// block transform and appended to the (resident, open for write) reference.
void AddAttributesFromBlock(AcDbBlockReference* pBR) {
  AcDbBlockTableRecord* pBlock = nullptr;
  if (acdbOpenObject(pBlock, pBR->blockTableRecord(), AcDb::kForRead) != Acad::eOk) return;
  AcDbBlockTableRecordIterator* pIter = nullptr;
  if (pBlock->newIterator(pIter) == Acad::eOk && pIter) {
    const AcGeMatrix3d transform = pBR->blockTransform();
    for (pIter->start(); !pIter->done(); pIter->step()) {
      AcDbEntity* pEnt = nullptr;
      if (pIter->getEntity(pEnt, AcDb::kForRead) != Acad::eOk) continue;
      const auto* pDef = AcDbAttributeDefinition::cast(pEnt);
      if (pDef && !pDef->isConstant()) {
        auto* pAttr = new AcDbAttribute;
        // The block's own definition under the reference's own transform; an attribute the host does
        // not make from them is left out, reported.
        const bool made = pAttr->setAttributeFromBlock(pDef, transform) == Acad::eOk;
        LOGERRIF(!made, E_FAIL);
        if (made && pBR->appendAttribute(pAttr) == Acad::eOk)
          pAttr->close();
        else
          delete pAttr;
      }
      pEnt->close();
    }
    delete pIter;
  }
  pBlock->close();
}

}  // namespace

HRESULT CKvBlockRef::addToDocument(const AcDbObjectId& idTableRecord, const AcDbObjectId& idLayer) {
  const MObjPtr<CKvDbEntity> pDbEnt = ImplementingObject(owner());
  if (!pDbEnt) return E_FAIL;
  AcDbObject* pSpaceObject = nullptr;
  if (FAILED(OpenObject(pSpaceObject, idTableRecord, AcDb::kForWrite))) return E_FAIL;
  auto* pSpace = AcDbBlockTableRecord::cast(pSpaceObject);
  if (!pSpace) {
    CloseObject(pSpaceObject);
    return E_FAIL;
  }
  AcDbBlockTable* pTable = nullptr;
  AcDbDatabase* pDb = pSpace->database();
  if (!pDb || pDb->getBlockTable(pTable, AcDb::kForWrite) != Acad::eOk || !pTable) {
    CloseObject(pSpaceObject);
    return E_FAIL;
  }
  AcDbObjectId blockId;
  if (pTable->getAt(m_blockName.GetString(), blockId) != Acad::eOk) {
    pTable->close();
    CloseObject(pSpaceObject);
    return E_FAIL;
  }

  auto* pBR = new AcDbBlockReference;
  // The drawing's own layer (none: the current one stays) and the block found in its table.
  if (!idLayer.isNull()) (void)pBR->setLayer(idLayer, true);
  (void)pBR->setBlockTableRecord(blockId);
  if (!writePlacement(pBR)) {
    // A placement the host refuses: nothing is added.
    delete pBR;
    pTable->close();
    CloseObject(pSpaceObject);
    RETERR(E_FAIL);
  }

  gGateAppending = true;
  AcDbObjectId newId;
  const Acad::ErrorStatus appended = pSpace->appendAcDbEntity(newId, pBR);
  pDbEnt.p->m_acadId = newId;
  if (appended != Acad::eOk) {
    gGateAppending = false;
    // Not in a drawing: nobody else will free it.
    delete pBR;
    pTable->close();
    CloseObject(pSpaceObject);
    return E_FAIL;
  }
  AddAttributesFromBlock(pBR);
  // The placement and the copy once more, now with the attributes; the host took the same values before
  // the append, so a refusal here takes the new reference out of the drawing again.
  if (FAILED(writeToBlockRef(pBR))) {
    pBR->erase();
    pBR->close();
    gGateAppending = false;
    pDbEnt.p->m_acadId = AcDbObjectId();
    pTable->close();
    CloseObject(pSpaceObject);
    RETERR(E_FAIL);
  }
  covering().RemoveAll();
  m_2dOriginalCache.RemoveAll();

  gIdsManager.Link(getWorkID(), newId);
  kvsWorkID spaceWorkId;
  gIdsManager.LookupByAcadId(idTableRecord, spaceWorkId, true);
  pDbEnt.p->m_ownerId = spaceWorkId;

  pBR->close();
  gGateAppending = false;
  pTable->close();
  CloseObject(pSpaceObject);
  return S_OK;
}
