// The module's transaction manager: records per database, the platform's slots, refresh and drawing.
#include "Managers/CKvsTransactionManager.h"

#include "IGate/GateFlags.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcAp.h>
#include <Host/AcEd.h>

#include <vector>

// Hands each call to a per-database record, made on first use and kept until the manager is
// destroyed. Starting, ending, counting and refreshing go by the host's working database; opening,
// closing and drawing go by the database of the id or object. A refresh asked for inside a
// transaction is kept as one flag, which EndTransaction acts on.
CKvsTransactionManager* gpGateTransManager = nullptr;

namespace {

AcDbDatabase* WorkingDatabase() { return acdbHostApplicationServices()->workingDatabase(); }

}  // namespace

CKvsTransactionManager::CKvsTransactionManager() : m_pPrevious(gpKvTransManager) {
  gpKvTransManager = this;
  gpGateTransManager = this;
}

CKvsTransactionManager::~CKvsTransactionManager() {
  gpKvTransManager = m_pPrevious;
  gpGateTransManager = nullptr;
  KVSPOSITION position = m_table.GetStartPosition();
  while (position) {
    AcDbDatabase* const* key = nullptr;
    CKvsDbTransaction** record = nullptr;
    m_table.GetNextAssoc(position, key, record);
    // A record has no destructor of its own, so an open level must be ended before this; deleting
    // does not end the host transaction.
    if (record) delete *record;
  }
  m_table.RemoveAll();
}

CKvsDbTransaction& CKvsTransactionManager::Record(AcDbDatabase* database) {
  CKvsDbTransaction*& record = m_table[database];
  if (!record) record = new CKvsDbTransaction;
  // This refers to the heap record, not the map entry, so it stays good when callbacks add records
  // during a call.
  return *record;
}

HRESULT CKvsTransactionManager::StartTransaction() {
  AcDbDatabase* database = WorkingDatabase();
  return Record(database).Start(database);
}

HRESULT CKvsTransactionManager::EndTransaction() {
  CKvsDbTransaction& record = Record(WorkingDatabase());
  const HRESULT hr = record.End();
  // With a count of 2 and a refresh waiting, the first end leaves 1 and keeps the flag; the second
  // reaches 0 and refreshes once, however many were asked for.
  if (m_refreshPending == 1 && record.GetCount() == 0) {
    m_refreshPending = 0;
    RefreshDisplay();
  }
  return hr;
}

HRESULT CKvsTransactionManager::UpdateDisplay() {
  // A custom entity's drawing or close runs: a refresh now would draw it again from inside itself.
  if (!gCanRefreshDisplay) return S_OK;
  if (Record(WorkingDatabase()).GetCount() != 0) {
    m_refreshPending = 1;
    return S_OK;
  }
  RefreshDisplay();
  return S_OK;
}

std::int32_t CKvsTransactionManager::GetTransactionCount() { return Record(WorkingDatabase()).GetCount(); }

void CKvsTransactionManager::RefreshDisplay() {
  if (!gbDrawingEnabled || gpKvObjManager->GetMode() == 1) return;
  AcApDocManager* manager = acDocManager;
  AcAxDocLock lock(manager ? manager->curDocument() : nullptr);
  // Queued transaction graphics go out first, so that the display update shows them.
  if (AcTransactionManager* transactions = actrTransactionManager) transactions->flushGraphics();
  acedUpdateDisplay();
}

HRESULT CKvsTransactionManager::DrawEntity(const AcDbObjectId& id) {
  if (!gbPlatformCommandRuns || !gbForcedDraw) return S_FALSE;
  AcDbDatabase* database = OpenableDatabase(id, true);
  if (!database) return E_FAIL;
  return Record(database).DrawOrDefer(id);
}

HRESULT CKvsTransactionManager::openObject(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode,
                                           bool openErased) {
  AcDbDatabase* database = OpenableDatabase(id, openErased);
  if (!database) return E_FAIL;
  return Record(database).openObject(object, id, mode, database, openErased);
}

void CKvsTransactionManager::closeObject(AcDbObject* object) {
  if (!object) {
    TraceToDebugMonitor("NULL in closeObject CKvsTransactionManager", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR,
                        __FILE__, __LINE__);
    return;
  }
  // The object's own database is used because the working database may have changed since the
  // open.
  Record(object->database()).closeObject(object);
}

void CKvsTransactionManager::EndAll() {
  // Collected first: an end draws entities, whose callbacks may make new records.
  std::vector<CKvsDbTransaction*> records;
  KVSPOSITION position = m_table.GetStartPosition();
  while (position) {
    AcDbDatabase* const* key = nullptr;
    CKvsDbTransaction** record = nullptr;
    m_table.GetNextAssoc(position, key, record);
    if (record) records.push_back(*record);
  }
  // Results are dropped, since records with nothing started answer with a failure here.
  for (CKvsDbTransaction* record : records) record->End();
}
