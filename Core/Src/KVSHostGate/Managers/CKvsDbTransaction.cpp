// One database's module transaction: start and end with nesting, opens through the host transaction,
// deferred drawing, and the undo-replay route.
#include "Managers/CKvsDbTransaction.h"

#include "IGate/GateFlags.h"

#include <KvTyp/KvTyp.h>
#include <KvsArray.h>
#include <KvsDebug.h>

#include <Host/AcAp.h>

#include <algorithm>

namespace {

// Host statuses this route tells apart.
constexpr int kKeyNotFound = 22;
constexpr int kStatus35 = 35;
constexpr int kErased = 80;
constexpr int kPermanentlyErased = 81;
constexpr int kStatus253 = 253;
constexpr int kNotLocked = 320;
constexpr int kStatus331 = 331;

// End without a started transaction.
constexpr HRESULT KVS_E_NO_TRANSACTION = MakeHResult(0x8004BA20u);

constexpr DWORD kUndoReplayBit = 0x10000;

int Status(Acad::ErrorStatus status) { return static_cast<int>(status); }

}  // namespace

AcDbDatabase* OpenableDatabase(const AcDbObjectId& id, bool openErased) {
  try {
    if (id.isNull() || !id.isValid()) return nullptr;
    if (!openErased && id.isErased()) return nullptr;
    return id.database();
  } catch (...) {
    return nullptr;
  }
}

void DrawEntityNow(const AcDbObjectId& id) {
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, id, AcDb::kForRead, true) != Acad::eOk || !entity) return;
  entity->draw();
  entity->close();
}

bool IsUndoReplaying() { return (gpKvObjManager->GetMode() & kUndoReplayBit) != 0; }

HRESULT CKvsDbTransaction::Start(AcDbDatabase* database) {
  if (m_bEnding) return S_FALSE;
  if (!m_pDatabase) m_iTransactionCount = 0;
  if (!m_pDatabase || m_iTransactionCount == 0) {
    m_pTransaction = nullptr;
    if (!database) return S_FALSE;
    m_pHostTransactionManager = database->transactionManager();
    if (m_pHostTransactionManager) m_pTransaction = m_pHostTransactionManager->startTransaction();
  }
  if (!m_pTransaction) return S_FALSE;
  ++m_iTransactionCount;
  m_pDatabase = database;
  return S_OK;
}

HRESULT CKvsDbTransaction::End() {
  if (m_bEnding) return S_FALSE;
  if (!m_pDatabase) return KVS_E_NO_TRANSACTION;
  if (m_iTransactionCount != 1) {
    m_iTransactionCount = std::max(m_iTransactionCount - 1, 0);
    return S_OK;
  }
  m_pTransaction = nullptr;
  m_bEnding = true;
  m_pHostTransactionManager->endTransaction();
  m_bEnding = false;
  --m_iTransactionCount;
  if (gbPlatformCommandRuns) DrawDeferred();
  UnlockDocument();
  m_pDatabase = nullptr;
  m_iTransactionCount = std::max(m_iTransactionCount - 1, 0);
  return S_OK;
}

void CKvsDbTransaction::DrawDeferred() {
  KvsArray<AcDbObjectId> ids;
  m_deferredDraw.CopyTo(ids);
  m_deferredDraw.RemoveAll();
  for (int i = 0; i < ids.GetSize(); ++i) DrawEntityNow(ids[i]);
}

HRESULT CKvsDbTransaction::DrawOrDefer(const AcDbObjectId& id) {
  if (m_iTransactionCount >= 1) {
    m_deferredDraw.Add(id);
    return S_OK;
  }
  DrawEntityNow(id);
  return S_OK;
}

bool CKvsDbTransaction::LockDocument(AcDbDatabase* database) {
  AcApDocManager* manager = acDocManager;
  m_pLockedDocument = manager ? manager->document(database) : nullptr;
  if (!m_pLockedDocument) return false;
  if (manager->lockDocument(m_pLockedDocument, AcAp::kWrite, nullptr, nullptr, true) == Acad::eOk) return true;
  m_pLockedDocument = nullptr;
  return false;
}

void CKvsDbTransaction::UnlockDocument() {
  if (!m_pLockedDocument) return;
  if (AcApDocManager* manager = acDocManager) manager->unlockDocument(m_pLockedDocument);
  m_pLockedDocument = nullptr;
}

HRESULT CKvsDbTransaction::OpenDuringUndo(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode,
                                          AcDbDatabase* database, bool openErased) {
  if (mode != AcDb::kForRead) {
    TraceToDebugMonitorW(u"Error. Try to open object for Write while Undo is going.", KVS_CATEGORY_TRACE,
                         KVS_COLOUR_WARNING, __FILE__, __LINE__);
    return S_FALSE;
  }
  HRESULT failure = E_FAIL;
  Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForRead, false);
  if (Status(status) == kNotLocked) {
    failure = S_FALSE;
    if (!LockDocument(database)) return S_FALSE;
    status = acdbOpenObject(object, id, AcDb::kForRead, false);
  }
  if (status != Acad::eOk) {
    object = nullptr;
    return failure;
  }
  if (openErased || !object->isErased()) return S_OK;
  object->close();
  object = nullptr;
  UnlockDocument();
  return failure;
}

HRESULT CKvsDbTransaction::openObject(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode,
                                      AcDbDatabase* database, bool openErased) {
  if (!OpenableDatabase(id, openErased)) return E_FAIL;
  if (IsUndoReplaying()) return OpenDuringUndo(object, id, mode, database, openErased);
  if (m_bEnding) return S_FALSE;
  HRESULT failure = E_FAIL;
  try {
    if (Start(database) != S_OK) return S_FALSE;
    object = nullptr;
    Acad::ErrorStatus status = m_pTransaction->getObject(object, id, mode, openErased);
    const int code = Status(status);
    failure = code == kStatus331 ? S_FALSE : E_FAIL;
    if (code == kErased && !openErased) {
      failure = E_FAIL;
    } else if (code == kStatus253) {
      failure = S_FALSE;
    } else if (code == kKeyNotFound || code == kStatus35 || code == kPermanentlyErased) {
      failure = E_FAIL;
    } else if (code == kNotLocked) {
      failure = S_FALSE;
      if (AcApDocManager* manager = acDocManager; !manager || !manager->document(database)) {
        End();
        return S_FALSE;
      }
      if (LockDocument(database)) status = m_pTransaction->getObject(object, id, mode, openErased);
    }
    if (status == Acad::eOk && mode == AcDb::kForWrite && object->isNotifying()) status = Acad::eNotApplicable;
    if (status == Acad::eOk && !openErased && object->isErased()) status = Acad::eNotApplicable;
    if (status != Acad::eOk) {
      object = nullptr;
      End();
      return failure;
    }
    return S_OK;
  } catch (...) {
    object = nullptr;
    End();
    return failure;
  }
}

void CKvsDbTransaction::closeObject(AcDbObject* object) {
  if (!object) {
    TraceToDebugMonitor("NULL in closeObject", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, __LINE__);
    End();
    return;
  }
  if (IsUndoReplaying()) {
    object->close();
    UnlockDocument();
    return;
  }
  End();
}

void CKvsDbTransaction::RepairCount() {
  if (m_iTransactionCount == 0) return;
  if (m_iTransactionCount < 0) {
    TraceToDebugMonitorW(u"Critical error. Каким то образом m_iTransactionCount меньше 0.", KVS_CATEGORY_TRACE,
                         KVS_COLOUR_ERROR, __FILE__, __LINE__);
    return;
  }
  TraceToDebugMonitorW(u"Critical error. Что то где то валанулось и транзакция зависла. Будем понижать",
                       KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, __LINE__);
  m_iTransactionCount = 1;
  End();
}
