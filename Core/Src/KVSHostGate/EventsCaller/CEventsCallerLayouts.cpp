// The event bridge's layout, long-transaction, theme and transaction handlers.
#include "EventsCaller/CEventsCaller.h"

#include "Documents/CKvDocumentManager.h"
#include "Documents/CKvDocumentSwitch.h"
#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/IdLinkMap.h"
#include "Palette/CAcadTabManager.h"
#include "ScaleDlg/CScaleDlg.h"
#include "ScaleDlg/ScaleDisplay.h"
#include "ScaleDlg/ScaleState.h"
#include "ScaleDlg/ScaleVariables.h"
#include "Styles/KvScale.h"

#include <IKvTabManager.h>
#include <KvsContext.h>
#include <KvsDebug.h>

#include <KvTyp/KvTyp.h>
#include <KvxCtl/NativeEventsDispatcher.h>

namespace {

// The module's native gate, which keeps the long transactions' work sets; null when another is installed.
CKvNativeGate* NativeGate() { return dynamic_cast<CKvNativeGate*>(gpKvNativeGate); }

// The transaction manager's record of the working database; null without a manager or working database.
CKvsDbTransaction* WorkingRecord() {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  return gpGateTransManager && database ? &gpGateTransManager->Record(database) : nullptr;
}

// Holds the record's ending mark for its scope; a flush that throws does not leave the drawing marked.
class EndingMark {
 public:
  explicit EndingMark(CKvsDbTransaction& record) : m_record(record) { m_record.SetEnding(true); }
  ~EndingMark() { m_record.SetEnding(false); }
  EndingMark(const EndingMark&) = delete;
  EndingMark& operator=(const EndingMark&) = delete;

 private:
  CKvsDbTransaction& m_record;
};

constexpr std::int32_t kParamPaperLinetypeScale = 1040;
// The object manager's operation mode under which a layout switch carries out its pending notices.
constexpr DWORD kModeFlushOnLayoutSwitch = 0x80000;

}  // namespace

// The platform hears of the layout's removal through the sub-document of its block record.
void CEventsCaller::layoutToBeRemoved(const ACHAR*, const AcDbObjectId& layoutId) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, layoutId, AcDb::kForRead) != Acad::eOk || !object) return;
  IKvDocumentPtr document;
  if (const AcDbLayout* layout = AcDbLayout::cast(object)) {
    const kvsWorkID& recordId = gIdsManager.getKvsIdByAcadId(layout->getBlockTableRecordId(), true);
    if (gpKvDocManager) document = gpKvDocManager->GetDocumentById(recordId);
  }
  object->close();
  if (document && m_pDispatcher) m_pDispatcher->OnLayoutToBeRemoved(document);
}

void CEventsCaller::layoutSwitched(const ACHAR*, const AcDbObjectId& newLayoutId) {
  AcDbDatabase* pDatabase = newLayoutId.isNull() ? nullptr : newLayoutId.database();
  if (!pDatabase) pDatabase = acdbHostApplicationServices()->workingDatabase();
  RETERRIF3VOID(!pDatabase, E_FAIL);
  const CKvDocumentSwitch documentSwitch(pDatabase);
  if (gScaleState.gScaleDlg) gScaleState.gScaleDlg->FillScaleList();
  const bool rules = LikeScaleRules();
  if (gpKvStyleManager)
    KvScale::SetCurrentScale(gpKvStyleManager->GetCurrentScale(rules), rules,
                             acdbHostApplicationServices()->workingDatabase());
  UpdateScaleDisplay(m_selection);
  if (CAcadTabManager* tabs = CAcadTabManager::Live()) {
    const IKvDocumentPtr current = gpKvDocManager ? gpKvDocManager->GetCurrentDocument() : IKvDocumentPtr();
    tabs->NotifyTabWindows(KVS_TAB_NOTIFY_DOCUMENT_ACTIVATED, static_cast<IKvObject*>(current.p), 0);
  }
  // A layout of the drawing shows paper-space linetypes unscaled while parameter 1040 asks for it.
  if (!newLayoutId.isNull() && !ScaleContextFlag24() && gpKvDefParamManager &&
      GetDefParam(kParamPaperLinetypeScale, 0x8000, 0))
    pDatabase->setPsltscale(false);
  if (gpKvGraphicsContainerManager) gpKvGraphicsContainerManager->ResetCurrentDocument();
  if (gpKvObjManager && gpKvObjManager->GetMode() == kModeFlushOnLayoutSwitch) gpKvObjManager->Flush();
}

// A reference edit keeps an empty work set for the transaction's database, read from the long
// transaction when first asked; check-in and abort drop it.
void CEventsCaller::beginCheckOut(AcDbLongTransaction& transaction, AcDbObjectIdArray&) {
  if (CKvNativeGate* gate = NativeGate()) gate->AddWorkSet(transaction.database());
}
void CEventsCaller::endCheckIn(AcDbLongTransaction& transaction) {
  if (CKvNativeGate* gate = NativeGate()) gate->RemoveWorkSet(transaction.database());
}
void CEventsCaller::abortLongTransaction(AcDbLongTransaction& transaction) {
  if (CKvNativeGate* gate = NativeGate()) gate->RemoveWorkSet(transaction.database());
}

void CEventsCaller::ThemeModified(const CAdUiTheme*, int) {
  if (m_pDispatcher) m_pDispatcher->OnEvent(30, nullptr, nullptr);
}

// Before a host transaction starts the object manager gets its trigger notice, unless the bridge is
// flushing (the record's ending mark) or the platform does not want it now (slot 73).
void CEventsCaller::transactionAboutToStart(int&, AcTransactionManager*) {
  const CKvsDbTransaction* record = WorkingRecord();
  if (!gpKvObjManager || (record && record->IsEnding()) || gpKvObjManager->_slot73()) return;
  gpKvObjManager->OnGripTrigger();
}

// Outside commands the pending notices are flushed before a host transaction ends. The ending mark is
// held meanwhile, so that a transaction the flush starts or ends does not flush again.
void CEventsCaller::transactionAboutToEnd(int&, AcTransactionManager*) {
  if (m_nCommandDepth != 0 || !gpKvObjManager) return;
  CKvsDbTransaction* record = WorkingRecord();
  if (!record || record->IsEnding()) return;
  EndingMark ending(*record);
  if (!gpKvObjManager->_slot73()) gpKvObjManager->Flush();
}
