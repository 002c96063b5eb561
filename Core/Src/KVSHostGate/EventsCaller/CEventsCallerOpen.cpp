// The event bridge's handlers of databases opened, made and destroyed: the reactors a drawing read from a
// file gets, the platform document of a side database, the clean-up before a database goes away and the
// steps around reading a drawing.
#include "EventsCaller/CEventsCaller.h"

#include "Dimensions/DimAssocContainers.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "Documents/CKvDocumentSwitch.h"
#include "EventsCaller/BridgeCommands.h"
#include "GateUtils/CrossedObjects.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/IdLinkMap.h"
#include "Managers/UndoRecordingGuard.h"
#include "kvsBaseObject/LegacyParamIds.h"

#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/NativeEventsDispatcher.h>

#include <Host/AcAp.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

constexpr std::int32_t kStandard = 0x8000;
constexpr std::int32_t kParamRegenOnActivate = 25006;
// The object manager's mode while a drawing reads.
constexpr DWORD kReadingMode = 32;

bool ContextFlag24() { return gpKvContext && (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24); }

// True when an open drawing owns the database: the host's document of it is among the open documents.
bool OwnedByOpenDrawing(const AcDbDatabase* database) {
  AcApDocManager* manager = acDocManager;
  AcApDocument* owner = manager ? manager->document(database) : nullptr;
  if (!owner) return false;
  std::unique_ptr<AcApDocumentIterator> it(manager->newAcApDocumentIterator());
  for (; it && !it->done(); it->step())
    if (it->document() == owner) return true;
  return false;
}

// Takes the queued legacy parameter objects of the database out of the queue, walking it from its end;
// with erase set each is erased first (an object that does not open is skipped).
void DropLegacyParams(AcDbDatabase* database, bool erase) {
  for (int i = gLegacyParamIds.length() - 1; i >= 0; --i) {
    const AcDbObjectId id = gLegacyParamIds[i];
    if (id.database() != database) continue;
    AcDbObject* object = nullptr;
    if (erase && acdbOpenObject(object, id, AcDb::kForWrite) == Acad::eOk) {
      object->erase();
      object->close();
    }
    gLegacyParamIds.removeAt(i);
  }
}

}  // namespace

void CEventsCaller::dwgFileOpened(AcDbDatabase* database, const ACHAR*) {
  if (!database) return;
  AttachToDatabase(database);
  if (OwnedByOpenDrawing(database)) return;

  // A side database (an external reference's, or one a command read): its document is announced as an
  // opened drawing and marked, so that it is not taken for a drawing the user has open.
  CKvDocumentSwitch current(database);
  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(database, true);
  if (!document) return;
  if (CKvDocument* pDoc = AsDocument(document.p)) pDoc->m_bXref = true;
  if (m_pDispatcher) m_pDispatcher->OnDocumentBound(document.p, 0);
}

void CEventsCaller::databaseConstructed(AcDbDatabase*) {
  m_pDestroyingDb = nullptr;
  m_outerDestroyingDbs.clear();
}

void CEventsCaller::databaseToBeDestroyed(AcDbDatabase* pBase) {
  RETERRIF3VOID(!pBase, E_FAIL);
  RemoveDimAssocContainerIds(pBase);
  // A drawing whose read failed never reaches endDwgOpen: its queued ids must not outlive it.
  DropLegacyParams(pBase, false);
  m_newDimensions.setLogicalLength(0);
  m_newMLeaders.setLogicalLength(0);
  // Looked up before the database is marked: the documents manager answers nothing for it afterwards.
  if (IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(pBase, false)) {
    if (m_pDispatcher) m_pDispatcher->OnDocumentToBeDestroyed(document.p);
    m_regenDocuments.Remove(document->getWorkID());
  }
  // A destruction announced inside another (a side database destroyed with its drawing) keeps the outer
  // one counted as being destroyed.
  if (m_pDestroyingDb && m_pDestroyingDb != pBase) m_outerDestroyingDbs.push_back(m_pDestroyingDb);
  m_pDestroyingDb = pBase;
  m_attachedDbs.erase(std::remove(m_attachedDbs.begin(), m_attachedDbs.end(), pBase), m_attachedDbs.end());
  gKvDocManager.DropDocument(pBase);
  m_assocRefreshDbs.Remove(pBase);
  if (gpKvObjManager) gpKvObjManager->OnIdChanged(gIdsManager.getKvsIdByAcadId(pBase->xrefBlockId(), true));
  gIdsManager.PurgeDatabase(pBase);
  if (auto* gate = dynamic_cast<CKvNativeGate*>(gpKvNativeGate)) gate->RemoveWorkSet(pBase);
  ForgetUndoOffDatabase(pBase);
}

void CEventsCaller::beginDwgOpen(const ACHAR* fileName) {
  if (!gpKvObjManager) return;
  m_savedObjModes.push_back({CString(fileName ? fileName : u""), gpKvObjManager->GetMode()});
  gpKvObjManager->SetMode(kReadingMode);
}

// The mode saved when the read of the file began; the entries of reads begun after it, which never ended
// (a read that fails gets no end), go with it. A name no begin gave takes the innermost entry; none when
// no read is in progress.
std::optional<std::uint32_t> CEventsCaller::TakeSavedObjMode(const ACHAR* fileName) {
  if (m_savedObjModes.empty()) return std::nullopt;
  const CString name(fileName ? fileName : u"");
  std::size_t entry = m_savedObjModes.size() - 1;
  for (std::size_t i = m_savedObjModes.size(); i-- > 0;) {
    if (m_savedObjModes[i].fileName != name) continue;
    entry = i;
    break;
  }
  const std::uint32_t mode = m_savedObjModes[entry].mode;
  m_savedObjModes.resize(entry);
  return mode;
}

void CEventsCaller::endDwgOpen(const ACHAR* fileName, AcDbDatabase* database) {
  ResolveMissingReferences(database);
  {
    CKvDocumentSwitch current(database);
    UndoRecordingGuard undoOff(database);
    UpdateDimAssocContainers(database);
    DropLegacyParams(database, true);
    IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(database, true);
    if (document && !ContextFlag24() && gpKvDefParamManager &&
        gpKvDefParamManager->GetDefParam(kParamRegenOnActivate, kStandard, 0)) {
      if (!m_regenDocuments.Contains(document->getWorkID())) m_regenDocuments.Add(document->getWorkID());
    }
    if (m_pDispatcher) m_pDispatcher->OnEvent(0, database, document.p);
    ConvertCrossedObjects();
  }
  const std::optional<std::uint32_t> saved = TakeSavedObjMode(fileName);
  if (gpKvObjManager && saved) gpKvObjManager->SetMode(*saved);
}
