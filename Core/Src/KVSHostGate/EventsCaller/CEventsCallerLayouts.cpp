// The event bridge's layout, long-transaction, theme and transaction handlers.
#include "EventsCaller/CEventsCaller.h"

#include "Documents/CKvDocumentManager.h"
#include "IGate/CKvNativeGate.h"
#include "Managers/CKvsTransactionManager.h"
#include "Managers/IdLinkMap.h"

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
