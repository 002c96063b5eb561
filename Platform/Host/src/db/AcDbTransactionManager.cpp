// The public transaction classes over one database's transaction stack, and graphics flushing.
#include <Host/AcDb.h>

#include "db/DatabaseRegistry.h"
#include "db/ObjectAccess.h"
#include "db/TransactionStack.h"

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

using kvs::standin::host::TransactionStack;

// Passes its own m_level along, so the stack knows which transaction is asking, whichever one is
// on top at the time.
Acad::ErrorStatus AcTransaction::getObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                           bool openErased) {
  return m_stack.GetObject(m_level, object, id, mode, openErased);
}

Acad::ErrorStatus AcTransaction::addNewlyCreatedDBRObject(AcDbObject* object, bool add) {
  if (!add) return Acad::eOk;  // taking an object back out is not supported: it stays held
  return m_stack.AddNewlyCreated(m_level, object);
}

// Each manager creates a stack for its one database and owns it until the destructor, so nesting
// in one database does not affect another.
AcDbTransactionManager::AcDbTransactionManager(AcDbDatabase& database)
    : m_pStack(new TransactionStack(database)) {}

AcDbTransactionManager::~AcDbTransactionManager() { delete m_pStack; }

AcTransaction* AcDbTransactionManager::startTransaction() { return m_pStack->Start(); }

Acad::ErrorStatus AcDbTransactionManager::endTransaction() { return m_pStack->End(); }

Acad::ErrorStatus AcDbTransactionManager::abortTransaction() { return m_pStack->Abort(); }

int AcDbTransactionManager::numActiveTransactions() { return m_pStack->Depth(); }

AcTransaction* AcDbTransactionManager::topTransaction() { return m_pStack->Top(); }

Acad::ErrorStatus AcDbTransactionManager::getObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                                    bool openErased) {
  // Cleared before anything can fail, so a caller's old pointer is not mistaken for a result.
  object = nullptr;
  AcTransaction* top = m_pStack->Top();
  // Checked first because top is dereferenced on the next line; callers must have started a
  // transaction.
  if (!top) kvs::testing::misuse("getObject without an active transaction");
  return top->getObject(object, id, mode, openErased);
}

// Registers the object with the top transaction; like getObject, it needs one to be active. With
// add false, the call ends in eOk without reaching the stack.
Acad::ErrorStatus AcDbTransactionManager::addNewlyCreatedDBRObject(AcDbObject* object, bool add) {
  AcTransaction* top = m_pStack->Top();
  if (!top) kvs::testing::misuse("addNewlyCreatedDBRObject without an active transaction");
  return top->addNewlyCreatedDBRObject(object, add);
}

void AcDbTransactionManager::addReactor(AcTransactionReactor* reactor) {
  kvs::testing::record("host.reactors", "add", "transaction " + m_pStack->DatabaseName());
  m_pStack->AddReactor(reactor);
}

void AcDbTransactionManager::removeReactor(AcTransactionReactor* reactor) {
  kvs::testing::record("host.reactors", "remove", "transaction " + m_pStack->DatabaseName());
  m_pStack->RemoveReactor(reactor);
}

// Journaled whatever enableGraphicsFlush has set; the switch affects flushGraphics alone.
Acad::ErrorStatus AcTransactionManager::queueForGraphicsFlush() {
  kvs::testing::record("host.gfx", "queueForGraphicsFlush", m_pStack->DatabaseName());
  return Acad::eOk;
}

Acad::ErrorStatus AcTransactionManager::flushGraphics() {
  // While flushing is switched off, the call leaves no journal entry but still reports eOk, so the
  // status does not tell whether a flush was recorded.
  if (m_graphicsFlush) kvs::testing::record("host.gfx", "flushGraphics", m_pStack->DatabaseName());
  return Acad::eOk;
}

// Returns the former setting so that a caller can switch flushing off for a stretch of work and
// then put back what was there, which keeps nested uses from switching it on too early.
bool AcTransactionManager::enableGraphicsFlush(bool enable) {
  const bool previous = m_graphicsFlush;
  m_graphicsFlush = enable;
  return previous;
}

AcTransactionManager* kvsActrTransactionManager() {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  // The result follows the working database, so it can differ between calls, and is null when
  // there is none. The downcast is unchecked: transactionManager() has to give an
  // AcTransactionManager.
  return database ? static_cast<AcTransactionManager*>(database->transactionManager()) : nullptr;
}
