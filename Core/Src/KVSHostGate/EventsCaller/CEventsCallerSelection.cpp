// The event bridge's selection tracking: the selection as platform ids, and the selection filters of
// selecting entity monitors.
#include "EventsCaller/CEventsCaller.h"

#include "EntityMonitor/ActiveMonitors.h"
#include "EventsCaller/FlagScope.h"
#include "IGate/CKvNativeGate.h"
#include "KVSEntity/CKVSEntity2.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"
#include "ScaleDlg/ScaleDisplay.h"

#include <IKvEntities.h>
#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/NativeEventsDispatcher.h>

#include <Host/AcAp.h>
#include <Host/AcDbXdata.h>
#include <Host/AcEdPickFirst.h>

namespace {

// How many times one pick-first change is read again for changes its sinks made while told.
constexpr int kPickfirstRounds = 8;
// Object manager mode bit: the selection is kept for the platform streams written meanwhile.
constexpr DWORD kModeKeepSelection = 0x20000;
// Entity flags bit of a platform object drawn differently while selected.
constexpr DWORD kDrawnWhileSelected = 0x10000;

DWORD ObjectManagerMode() { return gpKvObjManager ? gpKvObjManager->GetMode() : 0; }

// True unless the host object lies in a drawing whose reference edit leaves it out of the work set.
bool InWorkingSet(const AcDbObjectId& id) {
  auto* gate = dynamic_cast<CKvNativeGate*>(gpKvNativeGate);
  return !gate || gate->isInWorkingSet(id);
}

// The platform id of a host object, made when it has none.
kvsWorkID PlatformId(const AcDbObjectId& id) { return gIdsManager.getKvsIdByAcadId(id, true); }

void ReplaceContent(KvsHashsetEx<kvsWorkID, const kvsWorkID&>& set, const KvsArray<kvsWorkID>& ids) {
  set.RemoveAll();
  for (int i = 0; i < ids.GetSize(); ++i) set.Add(ids[i]);
}

// Appends the platform ids of the live entities of a selection set that lie in their work set.
void AppendSetEntities(const ads_name set, KvsArray<kvsWorkID>& ids) {
  Adesk::Int32 length = 0;
  if (acedSSLength(set, &length) != RTNORM) return;
  for (Adesk::Int32 i = 0; i < length; ++i) {
    ads_name entity;
    AcDbObjectId id;
    if (acedSSName(set, i, entity) != RTNORM || acdbGetObjectId(id, entity) != Acad::eOk) continue;
    // An object whose drawing has gone is neither reported nor linked again.
    if (!id.isValid() || !InWorkingSet(id)) continue;
    const kvsWorkID workId = PlatformId(id);
    if (!workId.isNull()) ids.Add(workId);
  }
}

// Opens the host object of a platform id for write, marks its graphics modified and closes it; false
// when it does not open.
bool MarkGraphicsModified(const AcDbObjectId& id) {
  AcDbEntity* entity = nullptr;
  if (OpenObject(entity, id, AcDb::kForWrite) != S_OK || !entity) return false;
  entity->recordGraphicsModified(true);
  CloseObject(entity);
  return true;
}

// Whether the host object carries a platform object whose entity flags have kDrawnWhileSelected.
bool DrawnWhileSelected(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (OpenObject(object, id, AcDb::kForRead) != S_OK || !object) return false;
  bool drawn = false;
  if (auto* carrier = dynamic_cast<CKVSEntity2*>(object)) {
    IKvDbObject* platform = carrier->dbObject();
    IKvEntity* sink = platform ? platform->m_pSink.p : nullptr;
    drawn = sink && (sink->entityFlags() & kDrawnWhileSelected);
  }
  CloseObject(object);
  return drawn;
}

// The current document's write lock for the scope, when one could be taken.
class CurrentDocumentLock {
 public:
  CurrentDocumentLock() {
    AcApDocument* document = acDocManager ? acDocManager->curDocument() : nullptr;
    if (document && acDocManager->lockDocument(document, AcAp::kWrite) == Acad::eOk) m_document = document;
  }
  ~CurrentDocumentLock() {
    if (m_document) acDocManager->unlockDocument(m_document);
  }
  CurrentDocumentLock(const CurrentDocumentLock&) = delete;
  CurrentDocumentLock& operator=(const CurrentDocumentLock&) = delete;

 private:
  AcApDocument* m_document = nullptr;
};

// The top monitor of the stack when it runs a selection the filters act on; null otherwise.
const KvActiveMonitor* FilteringMonitor() {
  if (gActiveMonitors.empty() || !gActiveMonitors.back().selectionFilter) return nullptr;
  return &gActiveMonitors.back();
}

}  // namespace

void CEventsCaller::pickfirstModified() { RefreshPickfirstRecord(); }

void CEventsCaller::RefreshPickfirstRecord() {
  if (m_nCommandDepth > 0) return;
  if (m_bTellingSelection) {
    m_bPickfirstPending = true;
    return;
  }
  // A change a sink made while told is taken in after the notice; a sink that changes the set at every
  // notice is not followed for ever.
  for (int round = 0; round < kPickfirstRounds; ++round) {
    m_bPickfirstPending = false;
    ReadPickfirstSet();
    if (!m_bPickfirstPending) return;
  }
  m_bPickfirstPending = false;
  ReportError(E_FAIL, u"the pick-first set changes at every selection notice", __FILE__, __LINE__);
}

void CEventsCaller::ReadPickfirstSet() {
  const int oldSize = m_selection.GetSize();
  m_selection.RemoveAll();
  resbuf* sets = nullptr;
  if (acedSSGetFirst(nullptr, &sets) == RTNORM) {
    for (resbuf* set = sets; set; set = set->rbnext) {
      if (set->restype != RTPICKS) continue;
      const ads_name name = {set->resval.rlname[0], set->resval.rlname[1]};
      Adesk::Int32 length = 0;
      AppendSetEntities(name, m_selection);
      if ((ObjectManagerMode() & kModeKeepSelection) && acedSSLength(name, &length) == RTNORM && length > 0)
        ReplaceContent(m_selectionKept, m_selection);
      acedSSFree(name);
    }
    acutRelRb(sets);
  }
  if (oldSize == 0 && m_selection.GetSize() == 0) {
    UpdateScaleDisplay(m_selection);
    return;
  }
  OnSelectionChanged();
}

void CEventsCaller::OnSelectionChanged() {
  CurrentDocumentLock lock;
  // What was drawn as selected is drawn plainly again.
  KvsArray<kvsWorkID> drawn;
  m_selectionDrawn.CopyTo(drawn);
  m_selectionDrawn.RemoveAll();
  for (int i = 0; i < drawn.GetSize(); ++i) MarkGraphicsModified(gIdsManager.getIdByKvsId(drawn[i]));

  if (m_pDispatcher) {
    // The sinks get a copy: one that changes the pick-first set meanwhile would free m_selection's
    // storage under the others.
    const KvsArray<kvsWorkID> told(m_selection);
    FlagScope telling(m_bTellingSelection);
    m_pDispatcher->OnSelectionChanged(told);
  }
  UpdateScaleDisplay(m_selection);
  if ((ObjectManagerMode() & kModeKeepSelection) && m_selection.GetSize() > 0)
    ReplaceContent(m_selectionKept, m_selection);

  for (int i = 0; i < m_selection.GetSize(); ++i) {
    const AcDbObjectId id = gIdsManager.getIdByKvsId(m_selection[i]);
    if (!DrawnWhileSelected(id)) continue;
    m_selectionDrawn.Add(m_selection[i]);
    MarkGraphicsModified(id);
  }
}

void CEventsCaller::endSSGet(Acad::PromptStatus, int, AcEdSelectionSetService&, const AcDbObjectIdArray& selection) {
  if (m_nCommandDepth <= 0) return;
  const int size = selection.length();
  bool changed = size != m_selection.GetSize();
  m_selection.SetSize(size);
  for (int i = 0; i < size; ++i) {
    const kvsWorkID id = PlatformId(selection[i]);
    if (m_selection[i] == id) continue;
    m_selection[i] = id;
    changed = true;
  }
  if (changed) OnSelectionChanged();
}

void CEventsCaller::ssgetAddFilter(int, AcEdSelectionSetService& service, const AcDbObjectIdArray& selection,
                                   const AcDbObjectIdArray&) {
  const KvActiveMonitor* monitor = FilteringMonitor();
  if (!monitor) return;
  for (int i = 0; i < selection.length(); ++i) {
    const AcDbObjectId& id = selection[i];
    if (!InWorkingSet(id) || (monitor->filter && !monitor->filter->AcceptOnAdd(PlatformId(id)))) service.remove(i);
  }
}

void CEventsCaller::ssgetRemoveFilter(int, AcEdSelectionSetService& service, const AcDbObjectIdArray& selection,
                                      const AcDbObjectIdArray&, AcDbIntArray& removeIndexes,
                                      AcArray<AcDbIntArray>& removeSubentIndexes) {
  const KvActiveMonitor* monitor = FilteringMonitor();
  if (!monitor || !monitor->filter || selection.length() != removeIndexes.length()) return;
  for (int i = removeIndexes.length() - 1; i >= 0; --i) {
    const int index = removeIndexes[i];
    if (index < 0 || index >= selection.length()) continue;
    if (monitor->filter->AcceptOnRemove(PlatformId(selection[index]))) continue;
    service.remove(index);
    removeIndexes.removeAt(i);
    if (i < removeSubentIndexes.length()) removeSubentIndexes.removeAt(i);
  }
}
