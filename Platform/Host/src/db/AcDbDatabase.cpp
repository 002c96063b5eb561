// The drawing database: its life on the host heap, its objects, transactions, reactors and TILEMODE.
#include <Host/AcDb.h>

#include "db/DatabaseEvents.h"
#include "db/DatabaseRegistry.h"
#include "db/ObjectAccess.h"
#include "db/ObjectTable.h"
#include "docs/DocumentList.h"
#include "module/HostReset.h"

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

namespace {

using kvs::standin::host::DatabaseRegistry;
using kvs::standin::host::ObjectAccess;

// Logs the misuse without throwing: it is found while a destructor runs.
void LogMisuse(const std::string& message) { kvs::testing::logMisuse(message); }

}  // namespace

AcDbDatabase::AcDbDatabase(bool, bool) {
  kvs::standin::host::EnsureReset();
  DatabaseRegistry::Instance().Add(this);
  m_pObjects = new kvs::standin::host::ObjectTable(*this);
  // Once per database, when made; the document manager announces its own databases at its place.
  if (!DatabaseRegistry::Instance().ConstructedHeld()) kvs::standin::host::DatabaseConstructed(this);
}

AcDbDatabase::~AcDbDatabase() {
  // Once per database: the document manager's close fires it earlier in its own sequence.
  kvs::standin::host::DatabaseToBeDestroyed(this);
  const std::string name = DatabaseRegistry::Instance().Name(this);
  auto& documents = kvs::standin::host::DocumentList::Instance();
  if (documents.DocumentOf(this)) {
    LogMisuse("AcDbDatabase " + name + " deleted while its document is open");
    documents.DetachDatabase(this);
  }
  if (acdbHostApplicationServices()->workingDatabase() == this) {
    LogMisuse("AcDbDatabase " + name + " deleted while it is the working database");
    kvs::standin::host::ClearWorkingDatabase();
  }
  if (m_pObjects->Transactions()->numActiveTransactions() > 0)
    LogMisuse("AcDbDatabase " + name + " deleted during a transaction");
  if (const int open = m_pObjects->OpenCount(); open > 0)
    LogMisuse("AcDbDatabase " + name + " deleted with " + std::to_string(open) + " object(s) open");
  m_pObjects->Destroy();
  delete m_pObjects;
  DatabaseRegistry::Instance().Remove(this);
}

void* AcDbDatabase::operator new(std::size_t size) noexcept { return acHeapAlloc(nullptr, size); }

void AcDbDatabase::operator delete(void* block) noexcept { acHeapFree(nullptr, block); }

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObjectId& id, AcDbObject* object) {
  id.setNull();
  if (!object || ObjectAccess::Stub(*object)) return Acad::eInvalidInput;
  if (!ObjectAccess::WriteAllowed(this)) return Acad::eLockViolation;
  AcDbStub* stub = m_pObjects->Add(object);
  ObjectAccess::MakeResident(*object, stub);
  // Its close sends objectModified (the append row), unless a test switched that off.
  ObjectAccess::SetModified(*object, kvs::standin::host::ModifiedAfterAppend());
  id = ObjectAccess::Id(stub);
  m_pObjects->SetChanged(true);
  kvs::testing::record("host.events", "objectAppended", stub->name);
  m_pObjects->Notify([&](AcDbDatabaseReactor& r) { r.objectAppended(this, object); });
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::addAcDbObject(AcDbObject* object) {
  AcDbObjectId id;
  return addAcDbObject(id, object);
}

Acad::ErrorStatus AcDbDatabase::getAcDbObjectId(AcDbObjectId& id, bool, const AcDbHandle& handle, Adesk::UInt32) {
  AcDbStub* stub = m_pObjects->Find(handle.value());
  id = ObjectAccess::Id(stub);
  return stub ? Acad::eOk : Acad::eKeyNotFound;
}

AcDbHandle AcDbDatabase::handseed() const { return m_pObjects->NextHandle(); }

AcDbTransactionManager* AcDbDatabase::transactionManager() const { return m_pObjects->Transactions(); }

bool AcDbDatabase::undoRecording() const { return m_pObjects->UndoRecording(); }

void AcDbDatabase::disableUndoRecording(bool disable) {
  kvs::testing::record("host.undo", "disableUndoRecording",
                       DatabaseRegistry::Instance().Name(this) + (disable ? " 1" : " 0"));
  m_pObjects->SetUndoRecording(!disable);
}

void AcDbDatabase::addReactor(AcDbDatabaseReactor* reactor) const { m_pObjects->AddReactor(reactor); }

void AcDbDatabase::removeReactor(AcDbDatabaseReactor* reactor) const { m_pObjects->RemoveReactor(reactor); }

Acad::ErrorStatus AcDbDatabase::setTilemode(bool mode) {
  m_tilemode = mode;
  return Acad::eOk;
}
