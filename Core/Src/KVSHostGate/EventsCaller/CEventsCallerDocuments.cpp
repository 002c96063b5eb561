// The event bridge's document-manager handlers and the steps of binding a drawing: view limits, the
// association refresh and missing referenced files.
#include "EventsCaller/CEventsCaller.h"

#include "Dimensions/DimAssocContainers.h"
#include "Documents/CKvDocument.h"
#include "Documents/CKvDocumentManager.h"
#include "Documents/CKvDocumentSwitch.h"
#include "EventsCaller/SuperMonitor.h"
#include "EventsCaller/ZolnGate.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "KVSHostGate/KvDimStyles.h"
#include "Managers/IdLinkMap.h"
#include "Managers/UndoRecordingGuard.h"
#include "Palette/PaletteRows.h"
#include "ScaleDlg/CScaleCB.h"

#include <KvsContext.h>
#include <KvsDebug.h>
#include <KvsHostState.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypXml.h>
#include <KvxCtl/KvStyleManagerPrototype.h>
#include <KvxCtl/NativeEventsDispatcher.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/User.h>

#include <Host/AcAp.h>
#include <Host/AcEd.h>
#include <Host/AcEdSelection.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// Ties each host drawing to its platform document. On creation the platform document is obtained
// first; the drawing's defaults, association refresh and dispatcher notice then run with that
// document current, under a document lock when one is granted. Activation makes the platform
// document current again and reapplies the scale. Two members carry work from elsewhere into these
// handlers: the databases waiting for an association refresh and the documents waiting for a
// regen, and each entry is removed when it is served. Host commands are queued as expressions
// rather than run inside a handler.
IZolnGate* gpZolnGate = nullptr;

namespace {

constexpr std::int32_t kStandard = 0x8000;
constexpr std::int32_t kParamNewDrawingStyles = 1052;
constexpr std::int32_t kParamPaperLinetypeScale = 1040;
constexpr std::int32_t kGlobalPrefixName = 55;

bool ContextFlag24() { return gpKvContext && (gpKvContext->GetFlags() & KVS_CONTEXT_FLAG_24); }

// An integer system variable of the database; fallback when it cannot be read.
int IntVariable(AcDbDatabase* database, const ACHAR* name, int fallback) {
  // acedGetVar takes no database argument, so the guard makes the wanted drawing the working one
  // for the read.
  WorkingDatabaseGuard working(database);
  resbuf value{};
  if (acedGetVar(name, &value) != RTNORM) return fallback;
  if (value.restype == RTSHORT) return value.resval.rint;
  if (value.restype == RTLONG) return static_cast<int>(value.resval.rlong);
  return fallback;
}

// An attribute read as a real; 0 when it is missing or not a finite number.
double ReadRealAttribute(KvXmlElement element, const WCHAR* name) {
  KvsStringW text;
  if (xmlReadAttribute(element, name, text, nullptr) != S_OK) return 0.0;
  const std::string narrow = kvs::standin::ToUtf8(text.GetString());
  if (narrow.empty()) return 0.0;
  char* end = nullptr;
  const double value = std::strtod(narrow.c_str(), &end);
  // The whole text must be a number: "12mm" stops strtod at the m and gives 0, and "1e999"
  // overflows to infinity and gives 0 too.
  if (!end || *end != '\0' || !std::isfinite(value)) return 0.0;
  return value;
}

bool FileExists(const KvsStringW& path) {
  if (path.IsEmpty()) return false;
  std::error_code error;
  // The error_code overload reports failure without throwing; a path that cannot be checked counts
  // as missing, as an empty one does.
  return std::filesystem::exists(std::filesystem::path(std::u16string(path.GetString())), error) && !error;
}

// The drawing's document lock for the scope, when one could be taken.
class DocumentLock {
 public:
  explicit DocumentLock(AcApDocument* document) {
    // The document is remembered only when the lock was granted, so the destructor never releases
    // a lock this object did not take. The caller goes on either way.
    if (acDocManager && acDocManager->lockDocument(document, AcAp::kWrite) == Acad::eOk) m_document = document;
  }
  ~DocumentLock() {
    if (m_document && acDocManager) acDocManager->unlockDocument(m_document);
  }
  // A copy would unlock the same document twice.
  DocumentLock(const DocumentLock&) = delete;
  DocumentLock& operator=(const DocumentLock&) = delete;

 private:
  AcApDocument* m_document = nullptr;
};

// The address of KvWriteDocumentVersion, found once and cached; looked up again while it is missing.
KvWriteDocumentVersionFn WriteDocumentVersion() {
  if (!gpfnWriteDocumentVersion) gpfnWriteDocumentVersion = KvFindWriteDocumentVersion();
  return gpfnWriteDocumentVersion;
}

// A hidden scale bar that is meant to be shown (its shown flag) is shown again.
void ShowHiddenScaleBar() {
  HWND bar = ScaleBarWindow();
  if (!bar || !gScaleBar || !gScaleBar->ShownFlag() || IsWindowVisible(bar)) return;
  ShowWindow(bar, SW_SHOW);
}

}  // namespace

void CEventsCaller::documentCreated(AcApDocument* pAcDoc) {
  RETERRIF3VOID(!pAcDoc, E_FAIL);
  AcDbDatabase* pBase = pAcDoc->database();
  RETERRIF3VOID(!pBase, E_FAIL);

  AttachSuperMonitorToDocument(pAcDoc);
  addSSgetFilterInputContextReactor(pAcDoc, this, 15);
  ShowHiddenScaleBar();

  IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(pBase, true);
  if (!document) return;
  CKvDocument* pDoc = AsDocument(document);

  DocumentLock lock(pAcDoc);
  // Declared after the lock, so it is destroyed before it: the switch ends while the drawing is
  // still locked.
  CKvDocumentSwitch current(static_cast<IKvDocument*>(document));
  // DWGTITLED is 0 until a drawing has been named. The fallback of 1 makes an unreadable variable
  // count as an existing drawing, whose custom data is then not cleaned.
  const bool isNew = IntVariable(pBase, u"DWGTITLED", 1) == 0;

  if (isNew && !ContextFlag24()) {
    UndoRecordingGuard undo(pBase);
    if (pDoc) {
      LOGERRIF(S_OK != pDoc->cleanCustomData(), E_FAIL);
      pDoc->SetHatchDefaults(true);
      pDoc->markDataChanged();
      pDoc->WriteDocData();
    }
    ZoomToViewLimits(pBase);
    if (GetDefParam(kParamNewDrawingStyles, kStandard, 0)) {
      RefreshDrawingStyles(pBase, false, true);
      if (gpKvContext && gpKvContext->GetProductCode() == 1) (void)pBase->setCeltscale(1.0);  // a constant
    }
  } else if (pDoc) {
    // Reached by existing drawings, and by new ones under context flag 24, so isNew can still be
    // true here.
    pDoc->SetHatchDefaults(isNew);
  }

  RefreshAssocContainers(pBase);
  // Sent after the defaults and the association refresh, so the platform hears of a drawing that
  // already has them.
  if (m_pDispatcher) m_pDispatcher->OnDocumentBound(document, isNew ? 1 : 0);
  if (KvWriteDocumentVersionFn write = WriteDocumentVersion()) {
    UndoRecordingGuard undo(pBase);
    write(document);
  }
}

void CEventsCaller::documentToBeDestroyed(AcApDocument* pDoc) {
  RETERRIF3VOID(!pDoc, E_FAIL);
  // Undoes the registration made in documentCreated, with the same reactor pointer, while the
  // document still exists.
  removeSSgetFilterInputContextReactor(pDoc, this);
  DetachSuperMonitorFromDocument(pDoc);
  // The document's transient graphics go with it, so that no container outlives its key.
  if (gpKvGraphicsContainerManager) gpKvGraphicsContainerManager->DropContainer(pDoc);
}

void CEventsCaller::documentDestroyed(const ACHAR* fileName) {
  if (acDocManager && acDocManager->documentCount() < 2) {
    // The bar comes back with the next drawing: its shown flag, dropped by the hide, is set again.
    HWND bar = ScaleBarWindow();
    if (bar && gScaleBar && IsWindowVisible(bar)) {
      ShowWindow(bar, SW_HIDE);
      // documentCreated relies on this: ShowHiddenScaleBar shows a hidden bar again only when its
      // flag is set.
      gScaleBar->SetShownFlag(1);
    }
  }
  if (m_pDispatcher && fileName) m_pDispatcher->OnDocumentDestroyed(fileName);
}

void CEventsCaller::documentActivated(AcApDocument* document) {
  if (!document) return;
  AcDbDatabase* database = document->database();
  if (database && !ContextFlag24() && GetDefParam(kParamPaperLinetypeScale, kStandard, 0))
    database->setPsltscale(false);

  IKvDocumentPtr platformDocument = gKvDocManager.GetOrCreateDocument(database, true);
  if (platformDocument) {
    if (gpKvDocManager) gpKvDocManager->SetCurrentDocument(platformDocument);
    if (m_pDispatcher) m_pDispatcher->OnDocumentActivated(platformDocument);
  }
  pickfirstModified();

  if (gpKvStyleManager) {
    const bool likeScale = KvTKVLLikeScale(nullptr, kStandard);
    const double scale = gpKvStyleManager->GetCurrentScale(likeScale);
    // Writes back the value just read, which applies the scale anew for the drawing that became
    // active.
    gpKvStyleManager->SetCurrentScale(scale, likeScale);
  }
  if (m_nCommandDepth == 0) {
    AttachSuperMonitorToDocument(document);
    ArmSuperMonitor(true);
  }

  // Without a platform document the handler ends here, and a regen waiting for this drawing stays
  // in the list for a later activation.
  if (!platformDocument) return;
  const kvsWorkID id = platformDocument->getWorkID();
  int index = -1;
  if (!m_regenDocuments.Find(id, index)) return;
  CString expression;
  // With the prefix "X" this queues (command "XRegen"); without a context the prefix is empty. The
  // newline completes the expression.
  expression.Format(u"(command \"%sRegen\")\n",
                    gpKvContext ? gpKvContext->GetName(kGlobalPrefixName).GetString() : u"");
  ads_queueexpr(expression);
  m_regenDocuments.RemoveAt(index);
}

void CEventsCaller::ZoomToViewLimits(AcDbDatabase* database) {
  if (!database || !gpKvStyleManager) return;
  KvXmlSettings* settings = gpKvStyleManager->getXMLSettings(true);
  if (!settings) return;
  KvsArray<KvXmlElement> elements;
  if (settings->SelectElements(u"//view-limits", elements) != S_OK || elements.GetSize() == 0) return;
  const double width = ReadRealAttribute(elements[0], u"w");
  const double height = ReadRealAttribute(elements[0], u"h");
  // ReadRealAttribute gives 0 for a missing or malformed attribute, so this test also covers
  // settings that are only half filled in.
  if (!(width > 0.0) || !(height > 0.0)) return;

  const double scale = gpKvStyleManager->GetCurrentScale(true);
  // A width of 420 and a height of 297 at scale 100 give the upper corner 42000, 29700.
  const AcGePoint2d upper(width * scale, height * scale);
  // Limits the host would refuse change nothing, and no zoom is queued for them.
  if (!std::isfinite(upper.x) || !std::isfinite(upper.y) || !(upper.x > 0.0) || !(upper.y > 0.0)) return;
  if (database->setLimmax(upper) != Acad::eOk) return;
  (void)database->setLimmin(AcGePoint2d(0.0, 0.0));  // the origin, below the limits just taken
  ads_queueexpr(u"(command \"_zoom\" \"_e\")\n");
}

void CEventsCaller::RefreshAssocContainers(AcDbDatabase* database) {
  if (!database || !m_assocRefreshDbs.Contains(database)) return;
  // Removed before the loop, so that a request added again while the containers are updated is
  // kept for the next call.
  m_assocRefreshDbs.Remove(database);
  const AcDbObjectIdArray containers = DimAssocContainersOf(database);
  for (int i = 0; i < containers.length(); ++i) {
    const kvsWorkID id = gIdsManager.getKvsIdByAcadId(containers[i], true);
    IKvObject* object = nullptr;
    if (id.isNull() || gpKvObjManager->GetObjectByID(id, &object) != S_OK || !object) continue;
    UpdateDimAssocObject(object);
    object->Release();
  }
  // One flush after the loop carries out the notices of all the containers together.
  gpKvObjManager->Flush();
}

void CEventsCaller::ResolveMissingReferences(AcDbDatabase* database) {
  if (!database || !gpKvContext || gpKvContext->GetProductCode() != 1 || ContextFlag24()) return;
  if (!gpZolnGate || gpZolnGate->_slot0() == 0) return;

  // The databases whose references are being resolved: a path the platform gives that leads back to
  // one of them is not followed again, so a reference cycle ends.
  std::vector<AcDbDatabase*> walking;
  // A lambda cannot name itself, so it receives itself as the first argument.
  const auto resolve = [this, &walking](auto& self, AcDbDatabase* base) -> void {
    // Entries are not taken off again: with A leading to B and B back to A, the walk stops at A,
    // and a database reached by two routes is walked once.
    walking.push_back(base);
    IKvDocumentPtr document = gKvDocManager.GetOrCreateDocument(base, true);
    KvsArray<IKvDocumentPtr> references;
    if (!document || FAILED(document->getXrefDocuments(references))) return;
    for (int i = 0; i < references.GetSize(); ++i) {
      IKvDocumentPtr reference = references[i];
      KvsStringW path;
      // A reference whose file exists is passed over together with its own references; the walk
      // descends only through paths replaced here.
      if (!reference || FAILED(reference->getFilePath(path)) || FileExists(path)) continue;
      if (!m_pDispatcher) continue;
      KvsStringW offered = path;
      // The dispatcher gets the old path and may overwrite it; S_OK with the path unchanged counts
      // as no answer.
      if (m_pDispatcher->ResolveMissingFile(offered) != S_OK || offered == path) continue;
      if (FAILED(reference->setXrefPath(offered))) continue;
      CKvDocument* own = AsDocument(reference);
      AcDbDatabase* referenced = own ? own->database() : nullptr;
      if (!referenced || std::find(walking.begin(), walking.end(), referenced) != walking.end()) continue;
      self(self, referenced);
    }
  };
  resolve(resolve, database);
}

// Only notes the database. The work is done when RefreshAssocContainers next runs for it, as at
// the end of documentCreated.
void CEventsCaller::AddAssocRefreshDb(AcDbDatabase* database) {
  if (database) m_assocRefreshDbs.Add(database);
}
