// CKvDocument: the parts of a drawing as documents: activating a space, making and deleting layouts and
// blocks, listing them, the block origin and the bounds of a space.
#include <Host/AcAp.h>
#include <Host/AcDbIdMapping.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEd.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>
#include <Windows/Strings.h>

#include <string>

#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "Documents/DocumentBlocks.h"
#include "EventsCaller/CEventsCaller.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"
#include "Resources/GateStrings.h"

namespace {

// The block table record of an id, open for read; null when it does not open as one.
AcDbBlockTableRecord* OpenBlockRecord(const AcDbObjectId& id, AcDb::OpenMode mode = AcDb::kForRead) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, mode) != Acad::eOk) return nullptr;
  // A successful cast hands the record back still open, so the caller must close it. Anything else
  // that opened is closed here, before null is returned.
  if (auto* record = AcDbBlockTableRecord::cast(object)) return record;
  object->close();
  return nullptr;
}

// The layout of a space's record; null when the record does not open or has none.
AcDbObjectId LayoutOf(const AcDbObjectId& recordId) {
  AcDbBlockTableRecord* record = OpenBlockRecord(recordId);
  if (!record) return AcDbObjectId();
  const AcDbObjectId layout = record->getLayoutId();
  record->close();
  return layout;
}

// The layout's name; empty when it does not open.
KvsStringW LayoutName(const AcDbObjectId& layoutId) {
  KvsStringW name;
  AcDbLayout* layout = nullptr;
  if (acdbOpenObject(layout, layoutId, AcDb::kForRead) != Acad::eOk) return name;
  const ACHAR* filed = nullptr;
  layout->getLayoutName(filed);
  // Copied while the layout is still open, because the pointer refers to the layout's own text.
  name = filed ? filed : u"";
  layout->close();
  return name;
}

// A session variable of the host as an integer (0 when it cannot be read).
int IntVariable(const ACHAR* name) {
  resbuf value{};
  // Only a short integer result is accepted; a variable of another type gives 0 as well.
  return acedGetVar(name, &value) == RTNORM && value.restype == RTSHORT ? value.resval.rint : 0;
}

// The document of a work id, or null.
IKvDocumentPtr DocumentOfWorkId(const kvsWorkID& id) {
  return gKvDocManager.GetDocumentById(id);
}

// The name "<base><n>" (or "<base>_<n>") with the first n from 1 that taken() refuses.
template <class Taken>
KvsStringW FirstFreeName(const WCHAR* format, const WCHAR* base, Taken&& taken) {
  KvsStringW name;
  for (int n = 1;; ++n) {
    // Numbers are tried upward without a limit, so the loop ends only when taken() returns false.
    // With "%s_%d", base "Door" and "Door_1" in use, n = 1 is refused and n = 2 gives "Door_2".
    name.Format(format, base, n);
    if (!taken(name.GetString())) return name;
  }
}

// The host document of a database; null without one.
AcApDocument* HostDocumentOf(AcDbDatabase* database) {
  return acDocManager ? acDocManager->document(database) : nullptr;
}

}  // namespace

// ---- Activation ------------------------------------------------------------------------------------

HRESULT CKvDocument::Activate() {
  RETERRIF(!m_pDbBase, E_FAIL);
  // A top document is activated by bringing its host document to the front; the layout handling
  // below is for sub-documents only.
  if (!isSub()) {
    AcApDocument* pDoc = HostDocumentOf(m_pDbBase);
    RETERRIF(!pDoc, E_FAIL);
    AcDbDatabase* working = acdbHostApplicationServices()->workingDatabase();
    // While the host document is current, its database must also be the working one. If another
    // database has been made working, the call is refused rather than switching windows underneath
    // it.
    RETERRIF(pDoc == acDocManager->curDocument() && working != m_pDbBase, E_FAIL);
    if (pDoc == acDocManager->mdiActiveDocument()) return S_FALSE;
    Acad::ErrorStatus es = Acad::eOk;
    try {
      // A host exception becomes an HRESULT here, so it does not pass through to the caller.
      es = acDocManager->activateDocument(pDoc, false);
    } catch (...) {
      RETERR(E_UNEXPECTED);
    }
    RETERRIF(Acad::eOk != es, E_FAIL);
    return S_OK;
  }
  // Only the record of a layout can be made active; an ordinary block definition has no tab to
  // switch to.
  RETERRIF(!m_bLayout, E_FAIL);
  AcAxDocLock lock(m_pDbBase);
  const AcDbObjectId idL = LayoutOf(m_idTableRecord);
  RETERRIF(idL.isNull(), E_FAIL);
  const bool tilemode = m_pDbBase->tilemode();
  // On a layout tab CVPORT is 1 while paper space itself is current; another number means that the
  // user is working in model space through a viewport.
  const bool modelViewportActive = IntVariable(u"CVPORT") != 1;
  // Model space already counts as active on the Model tab and also inside a layout's viewport, so
  // the current tab is left alone in both cases.
  if (m_bModel && (tilemode || modelViewportActive)) return S_FALSE;
  AcDbLayoutManager* pLM = acdbHostApplicationServices()->layoutManager();
  RETERRIF(!pLM, E_FAIL);
  std::u16string active;
  pLM->getActiveLayoutName(active);
  // Layout names do not differ by case, hence the comparison that ignores it.
  const bool isActive = _wcsicmp(active.c_str(), LayoutName(idL).GetString()) == 0;
  // The sheet is on screen but a viewport has the focus, so leaving the viewport is enough. With
  // layout "A" current and CVPORT 2, activating "A" ends here, while activating the model already
  // returned S_FALSE above. With CVPORT 1, "A" gives S_FALSE below and the model goes on to
  // setCurrentLayoutId.
  if (!m_bModel && isActive && !tilemode && modelViewportActive) {
    acedPspace();
    return S_OK;
  }
  if (isActive) return S_FALSE;
  RETERRIF(Acad::eOk != pLM->setCurrentLayoutId(idL), E_FAIL);
  // CVPORT is read again because the layout just made current may come up with a viewport active;
  // a sheet has to end in paper space.
  if (!m_bModel && IntVariable(u"CVPORT") != 1) acedPspace();
  return S_OK;
}

// ---- Layouts ---------------------------------------------------------------------------------------

HRESULT CKvDocument::CreateSheetDocument(IKvDocumentPtr* sheet, const WCHAR* name) {
  if (sheet) sheet->Release();
  RETERRIF(!m_pDbBase || isSub(), E_FAIL);
  AcDbLayoutManager* pLM = acdbHostApplicationServices()->layoutManager();
  RETERRIF(!pLM, E_FAIL);
  KvsStringW stName = name ? name : u"";
  // A null and an empty name are treated alike: both get a numbered name from the resource text.
  if (stName.IsEmpty()) {
    const std::u16string base = kvs::gate::LoadGateString(GetModuleInstance(), kvs::gate::IDS_SHEET);
    stName =
        FirstFreeName(u"%s%d", base.c_str(), [&](const WCHAR* n) { return pLM->layoutExists(n, m_pDbBase); });
  } else {
    // A name given by the caller is never altered, so one already in use is refused instead of
    // being numbered.
    RETERRIF(pLM->layoutExists(stName.GetString(), m_pDbBase), E_INVALIDARG);
  }
  AcDbObjectId idL, idB;
  pLM->createLayout(stName.GetString(), idL, idB, m_pDbBase);
  // Success is judged by the layout id, which stays null when nothing was created.
  RETERRIF(idL.isNull(), E_FAIL);
  pLM->updateLayoutTabs();
  if (!sheet) return S_OK;
  // Documents stand for block table records, so the lookup uses the layout's record idB and not
  // the layout object idL.
  IKvDocumentPtr pD = DocumentOfWorkId(gIdsManager.getKvsIdByAcadId(idB, true));
  RETERRIF(!pD.p, E_FAIL);
  *sheet = pD;
  return S_OK;
}

// Deletes the given sheet, or the sheet this document stands for when sheet is null. The sheet
// must belong to the same database and be a paper layout; model space is refused.
HRESULT CKvDocument::deleteSheet(IKvDocument* sheet) {
  RETERRIF(!m_pDbBase, E_FAIL);
  CKvDocument* pSheetDoc = sheet ? AsDocument(sheet) : this;
  IKvDocumentPtr pSheet = static_cast<IKvDocument*>(pSheetDoc);
  // The null test has to come first, since the tests after it read fields of pSheetDoc.
  RETERRIF(!pSheet.p || pSheetDoc->m_pDbBase != m_pDbBase || !pSheetDoc->m_bLayout || pSheetDoc->isModel(),
           E_FAIL);
  const AcDbObjectId idL = LayoutOf(pSheetDoc->m_idTableRecord);
  RETERRIF(idL.isNull(), E_FAIL);
  // The layout manager deletes by name, so the path goes from record to layout to name, and an
  // unreadable name ends the call before anything is deleted.
  const KvsStringW stL = LayoutName(idL);
  RETERRIF(stL.IsEmpty(), E_FAIL);
  AcDbLayoutManager* pLM = acdbHostApplicationServices()->layoutManager();
  RETERRIF(!pLM, E_FAIL);
  AcAxDocLock lock(m_pDbBase);
  RETERRIF(Acad::eOk != pLM->deleteLayout(stL.GetString()), E_FAIL);
  return S_OK;
}

// ---- Blocks ----------------------------------------------------------------------------------------

HRESULT CKvDocument::createBlock(IKvDocumentPtr* block, const WCHAR* name, bool makeUnique) {
  if (block) block->Release();
  RETERRIF(!m_pDbBase || !name || !*name, E_FAIL);
  AcAxDocLock lock(m_pDbBase);
  AcDbBlockTable* pBT = nullptr;
  // Opened for write from the start, because the same open table serves the name tests and the add
  // below.
  RETERRIF(Acad::eOk != m_pDbBase->getBlockTable(pBT, AcDb::kForWrite), KVS_E_DOC_BLOCK_TABLE_LOCKED);
  KvsStringW stName = name;
  if (pBT->has(name)) {
    if (!makeUnique) {
      pBT->close();
      RETERR(KVS_E_DOC_NAME_TAKEN);
    }
    // The requested name is kept as the base: if "Door" exists and "Door_1" does not, the block
    // becomes "Door_1".
    stName = FirstFreeName(u"%s_%d", name, [&](const WCHAR* n) { return pBT->has(n); });
  }
  auto* pBTR = new AcDbBlockTableRecord;
  AcDbObjectId idB;
  Acad::ErrorStatus es = pBTR->setName(stName.GetString());
  if (es == Acad::eOk) es = pBT->add(idB, pBTR);
  pBT->close();
  // Until add succeeds the record belongs to this function and must be deleted. Afterwards the
  // database owns it, and it may only be closed.
  if (es != Acad::eOk) delete pBTR;
  RETERRIF(Acad::eOk != es, E_FAIL);
  pBTR->close();
  if (!block) return S_OK;
  IKvDocumentPtr pD = DocumentOfWorkId(gIdsManager.getKvsIdByAcadId(idB, true));
  RETERRIF(!pD.p, E_FAIL);
  *block = pD;
  return S_OK;
}

// Lists the spaces or blocks of a top document as work ids. A sub-document answers S_FALSE and
// leaves ids as it was; otherwise ids is emptied before the listing is filled in.
HRESULT CKvDocument::getSubDocumentIds(KvsArray<kvsWorkID>& ids, bool layouts) {
  if (isSub()) return S_FALSE;
  // A database that is being destroyed must not be walked, nor have documents looked up for its
  // records.
  RETERRIF(!m_pDbBase || gEventsCaller.isInDestroy(m_pDbBase), E_FAIL);
  ids.RemoveAll();
  AcDbObjectIdArray records;
  RETERRIF(!ListedBlockRecords(m_pDbBase, layouts, records), E_FAIL);
  for (int i = 0; i < records.length(); ++i)
    if (IKvDocumentPtr document = gKvDocManager.GetSpaceDocument(records[i], false); !!document)
      ids.Add(document->getWorkID());
  return S_OK;
}

// Resolves the ids from getSubDocumentIds to documents and skips those that no longer resolve.
// Results are appended, so entries already in the array stay.
HRESULT CKvDocument::getSubDocuments(KvsArray<IKvDocumentPtr>& documents, bool layouts) {
  if (isSub()) return S_FALSE;
  KvsArray<kvsWorkID> ids;
  const HRESULT hr = getSubDocumentIds(ids, layouts);
  if (FAILED(hr)) return hr;
  for (std::int32_t i = 0; i < ids.GetSize(); ++i)
    if (IKvDocumentPtr document = DocumentOfWorkId(ids[i]); !!document) documents.Add(document);
  return S_OK;
}

// Finds a block by name and, if this drawing lacks it, copies it from the drawing of source. A
// name found in neither gives S_OK with id left as reset, so callers must test id and not just the
// result.
HRESULT CKvDocument::getBlockId(kvsWorkID& id, const WCHAR* blockName, IKvDocument* source) {
  id = kvsWorkID();
  RETERRIF(!m_pDbBase || !blockName, E_FAIL);
  AcAxDocLock lock(m_pDbBase);
  AcDbBlockTable* pBT = nullptr;
  RETERRIF(Acad::eOk != m_pDbBase->getBlockTable(pBT, AcDb::kForRead), E_FAIL);
  AcDbObjectId idModel, idBlock;
  pBT->getAt(ACDB_MODEL_SPACE, idModel);
  pBT->getAt(blockName, idBlock);
  const AcDbObjectId idTable = pBT->objectId();
  // Closed before the cloning below, which has to write new records into this same table.
  pBT->close();
  CKvDocument* pSource = AsDocument(source);
  // The source is consulted only when the block is missing here, so a local block of that name
  // wins over the source's.
  if (idBlock.isNull() && pSource && pSource->m_pDbBase && pSource->m_pDbBase != m_pDbBase) {
    AcDbBlockTable* pSourceBT = nullptr;
    AcDbObjectId idSource;
    if (pSource->m_pDbBase->getBlockTable(pSourceBT, AcDb::kForRead) == Acad::eOk) {
      pSourceBT->getAt(blockName, idSource);
      pSourceBT->close();
    }
    if (!idSource.isNull()) {
      AcDbObjectIdArray ids;
      ids.append(idSource);
      AcDbIdMapping idMap;
      const Acad::ErrorStatus es = m_pDbBase->wblockCloneObjects(ids, idTable, idMap, AcDb::kDrcReplace);
      // The mapping is searched by the source id; compute fills in the id of the clone, which is
      // the one valid in this drawing.
      AcDbIdPair pair(idSource, AcDbObjectId(), false);
      RETERRIF(Acad::eOk != es || !idMap.compute(pair), E_FAIL);
      idBlock = pair.value();
    }
  }
  if (idBlock.isNull()) return S_OK;
  id = gIdsManager.getKvsIdByAcadId(idBlock, true);
  return S_OK;
}

HRESULT CKvDocument::eraseSubDocument(IKvDocument* document) {
  RETERRIF(!m_pDbBase, E_FAIL);
  CKvDocument* pDoc = AsDocument(document);
  RETERRIF(!pDoc || !pDoc->isSub() || pDoc->isModel(), E_FAIL);
  // A layout is more than its block record, so it is removed through the layout manager instead of
  // being erased directly.
  if (pDoc->m_bLayout) return deleteSheet(document);
  AcAxDocLock lock(m_pDbBase);
  AcDbBlockTableRecord* pBTR = OpenBlockRecord(pDoc->m_idTableRecord, AcDb::kForWrite);
  RETERRIF(!pBTR, E_FAIL);
  const Acad::ErrorStatus es = pBTR->erase();
  pBTR->close();
  RETERRIF(Acad::eOk != es, E_FAIL);
  // The registration is dropped only once the erase has succeeded; after a failure the document
  // stays registered.
  if (gpKvObjManager) gpKvObjManager->UnregisterObject(pDoc->getWorkID());
  return S_OK;
}

// ---- Origin and bounds -----------------------------------------------------------------------------

KvGePoint3d CKvDocument::getBlockOrigin() {
  if (!isSub()) return KvGePoint3d(0.0, 0.0, 0.0);
  RETERRIF3(!m_pDbBase, E_FAIL, KvGePoint3d(0.0, 0.0, 0.0));
  AcDbBlockTableRecord* pBTR = nullptr;
  RETERRIF3(Acad::eOk != acdbOpenObject(pBTR, m_idTableRecord, AcDb::kForRead), E_FAIL,
            KvGePoint3d(0.0, 0.0, 0.0));
  const AcGePoint3d origin = pBTR->origin();
  pBTR->close();
  return ac2kv(origin);
}

// Returns the box around the entities of the space, cached until m_bBoundsDirty is set again. Each
// early failure leaves the flag set, so the next call computes afresh.
HRESULT CKvDocument::getBounds(kvsBoundBlock& bounds) {
  if (!isSub()) return E_NOTIMPL;
  if (m_bBoundsDirty) {
    // Reset first, so that extents of entities since moved or removed do not linger in the box.
    m_bounds.invalidate();
    AcDbBlockTableRecord* pBTR = nullptr;
    RETERRIF(Acad::eOk != acdbOpenObject(pBTR, m_idTableRecord, AcDb::kForRead), E_FAIL);
    AcDbBlockTableRecordIterator* pBTRI = nullptr;
    pBTR->newIterator(pBTRI);
    // The record is closed before the check below returns, otherwise it would stay open.
    if (!pBTRI) pBTR->close();
    RETERRIF(!pBTRI, E_FAIL);
    for (; !pBTRI->done(); pBTRI->step()) {
      AcDbEntity* entity = nullptr;
      if (pBTRI->getEntity(entity, AcDb::kForRead) != Acad::eOk || !entity) continue;
      AcDbExtents extents;
      // Entities without extents are passed over. Extents (0,0)-(2,1) and (5,-1)-(6,0) together
      // give (0,-1)-(6,1).
      if (entity->getGeomExtents(extents) == Acad::eOk) {
        m_bounds.extend(ac2kv(extents.minPoint()));
        m_bounds.extend(ac2kv(extents.maxPoint()));
      }
      entity->close();
    }
    delete pBTRI;
    pBTR->close();
    m_bBoundsDirty = false;
  }
  bounds = m_bounds;
  return S_OK;
}
