// CKvDocument: the external references of a drawing: listing, re-pathing, attaching, reloading and
// binding them.
//
// Implementation notes: a reference's document works on the reference's own drawing (its side
// database). Reloading replaces that database, so the document follows the record to the new one and
// its entry in the documents manager's table moves with it; the former database is kept by the host
// until the next reload, so nothing points at a deleted one meanwhile.
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "Documents/DocumentBlocks.h"
#include "Documents/DocumentLock.h"
#include "Managers/IdLinkMap.h"
#include "Styles/StyleTables.h"

#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdXref.h>
#include <KvsDebug.h>
#include <Windows/Strings.h>

using Acad::eOk;

namespace {

// Nested references are followed this deep at most; deeper chains answer E_OUTOFMEMORY.
constexpr int kMaxRepathDepth = 32;

// Whether a listed block is an external reference.
bool IsXref(const AcDbBlockTableRecord& record) { return record.isFromExternalReference(); }

// The drawing a reference block has loaded; null when the record does not open or has none.
AcDbDatabase* LoadedXrefDatabase(const AcDbObjectId& id) {
  AcDbBlockTableRecord* record = nullptr;
  if (acdbOpenObject(record, id, AcDb::kForRead) != Acad::eOk) return nullptr;
  AcDbDatabase* database = record->xrefDatabase(true);
  record->close();
  return database;
}

// The reference block the document stands for: its own record, else (a top document of a reference's
// drawing) the block its database was loaded for. The record comes first: a reference that was never
// loaded works on the drawing holding it, which may itself be another reference's.
AcDbObjectId XrefRecordOf(const CKvDocument& document) {
  if (!document.m_idTableRecord.isNull() || !document.m_pDbBase) return document.m_idTableRecord;
  return document.m_pDbBase->xrefBlockId();
}

// The document moves to the drawing its reference block now holds, and so does its entry in the
// documents manager's table.
void FollowReloadedDatabase(CKvDocument& document, const AcDbObjectId& idXref) {
  AcDbDatabase* reloaded = LoadedXrefDatabase(idXref);
  if (!reloaded || reloaded == document.m_pDbBase) return;
  gKvDocManager.EnterDatabase(reloaded, document.m_idDocument, document.m_pDbBase);
  document.m_pDbBase = reloaded;
}

}  // namespace

HRESULT CKvDocument::setXrefPath(const WCHAR* path) {
  if (!path) return E_INVALIDARG;
  const AcDbObjectId idXref = XrefRecordOf(*this);
  RETERRIF(idXref.isNull(), E_FAIL);
  AcDbBlockTableRecord* pBTR = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pBTR, idXref, AcDb::kForWrite), E_FAIL);
  const ACHAR* current = nullptr;
  pBTR->pathName(current);
  if (current && _wcsicmp(current, path) == 0) {
    pBTR->close();
    return S_FALSE;
  }
  const Acad::ErrorStatus es = acdbSetXrefPathName(pBTR, path);
  pBTR->close();
  RETERRIF(es != Acad::eOk, E_FAIL);
  AcDbObjectIdArray idBlocks;
  idBlocks.append(idXref);
  RETERRIF(Acad::eOk != acedXrefReload(idBlocks, true, idXref.database()), E_FAIL);
  FollowReloadedDatabase(*this, idXref);
  return S_OK;
}

// The top document, and a reference's document with its drawing loaded (which may hold nested
// references), list the references of their drawing; other sub-documents have none.
HRESULT CKvDocument::getXrefDocuments(KvsArray<IKvDocumentPtr>& documents) {
  documents.RemoveAll();
  if (isSub() && !HasXrefDrawing()) return S_FALSE;
  RETERRIF(!m_pDbBase, E_FAIL);
  AcDbObjectIdArray ids;
  ListedBlockRecords(m_pDbBase, false, ids, IsXref);
  for (int i = 0; i < ids.length(); ++i)
    if (IKvDocumentPtr document = gKvDocManager.GetSpaceDocument(ids[i], false); !!document)
      documents.Add(document);
  return S_OK;
}

HRESULT CKvDocument::repathXrefs(const WCHAR* oldPath, const WCHAR* newPath) {
  return RepathXrefs(oldPath, newPath, 1);
}

// Kept as the platform has it: a document whose own path is the old one passes the call on to its
// references, any other is given the new path.
HRESULT CKvDocument::RepathXrefs(const WCHAR* oldPath, const WCHAR* newPath, int depth) {
  if (!oldPath || !newPath) return E_INVALIDARG;
  if (_wcsicmp(oldPath, newPath) == 0) return S_FALSE;
  RETERRIF(depth > kMaxRepathDepth, E_OUTOFMEMORY);
  KvsStringW ownPath;
  getFilePath(ownPath);
  if (ownPath.CompareNoCase(oldPath) != 0) return setXrefPath(newPath);
  KvsArray<IKvDocumentPtr> references;
  getXrefDocuments(references);
  HRESULT hr = S_FALSE;
  for (int i = 0; i < references.GetSize(); ++i) {
    CKvDocument* reference = AsDocument(references[i]);
    if (!reference) continue;
    const HRESULT result = reference->RepathXrefs(oldPath, newPath, depth + 1);
    if (result != S_FALSE) hr = result;
  }
  return hr;
}

HRESULT CKvDocument::attachXref(const WCHAR* fileName, const WCHAR* blockName, kvsWorkID& id) {
  RETERRIF(!m_pDbBase, E_UNEXPECTED);
  if (!fileName || !blockName) return E_INVALIDARG;
  const KvsStringW stFileName(fileName);
  const KvsStringW stBlockName(blockName);
  CDocumentLock docLock(KVS_WORKDB);
  RETERRIF(Acad::eOk != docLock.lockStatus(), E_ACCESSDENIED);
  Acad::ErrorStatus es = Acad::eOk;
  AcDbObjectId idXRef;
  RETERRIF(eOk != (es = acdbAttachXref(KVS_WORKDB, stFileName, stBlockName, idXRef)), E_FAIL);
  id = gIdsManager.getKvsIdByAcadId(idXRef, true);
  return S_OK;
}

HRESULT CKvDocument::reloadXref() {
  MObjPtr<CKvDocument> pTop;
  pTop = isSub() ? AsDocument(GetParentDocument()) : this;
  RETERRIF(!pTop.p || !pTop.p->m_pDbBase, E_UNEXPECTED);
  CDocumentLock docLock(pTop.p->m_pDbBase);
  RETERRIF(Acad::eOk != docLock.lockStatus(), E_ACCESSDENIED);
  AcDbObjectIdArray idBlocks;
  idBlocks.append(m_idTableRecord);
  Acad::ErrorStatus es = Acad::eOk;
  RETERRIF(Acad::eOk != (es = acedXrefReload(idBlocks, true, m_idTableRecord.database())), E_FAIL);
  FollowReloadedDatabase(*this, m_idTableRecord);
  return S_OK;
}

HRESULT CKvDocument::bindXref(bool bInsert) {
  CDocumentLock docLock(m_idTableRecord.database());
  RETERRIF(Acad::eOk != docLock.lockStatus(), E_ACCESSDENIED);
  AcDbObjectIdArray idBlocks;
  idBlocks.append(m_idTableRecord);
  Acad::ErrorStatus es = Acad::eOk;
  RETERRIF(Acad::eOk != (es = acdbBindXrefs(m_idTableRecord.database(), idBlocks, bInsert, false, true)),
           E_FAIL);
  // The block is an ordinary block of its drawing now.
  if (m_bXref) {
    gKvDocManager.EnterDatabase(nullptr, m_idDocument, m_pDbBase);
    m_bXref = false;
    m_pDbBase = m_idTableRecord.database();
  }
  return S_OK;
}
