// One database's objects: their stubs by handle, its transaction manager, undo flag and reactors.
#include "db/ObjectTable.h"

#include "db/DatabaseRegistry.h"
#include "db/ObjectAccess.h"

#include <Windows/Testing/Journal.h>

#include <algorithm>
#include <deque>

namespace kvs::standin::host {

namespace {

// Every stub ever made; never freed, so an id outliving its database stays safe to ask.
std::deque<AcDbStub>& Stubs() {
  static auto* stubs = new std::deque<AcDbStub>;
  return *stubs;
}

std::string HandleText(Adesk::UInt64 handle) {
  ACHAR buffer[20];
  AcDbHandle(handle).getIntoAsciiBuffer(buffer, 20);
  std::string text;
  for (const ACHAR* c = buffer; *c; ++c) text += static_cast<char>(*c);
  return text;
}

}  // namespace

ObjectTable::ObjectTable(AcDbDatabase& database)
    : m_database(database), m_pTransactions(::new AcTransactionManager(database)) {}

ObjectTable::~ObjectTable() { ::delete m_pTransactions; }

AcDbStub* ObjectTable::Add(AcDbObject* object) { return NewStub(object, m_nextHandle); }

AcDbStub* ObjectTable::AddAt(AcDbObject* object, Adesk::UInt64 handle) {
  if (handle == 0 || m_byHandle.count(handle)) return nullptr;
  return NewStub(object, handle);
}

AcDbStub* ObjectTable::NewStub(AcDbObject* object, Adesk::UInt64 handle) {
  AcDbStub& stub = Stubs().emplace_back();
  stub.database = &m_database;
  stub.object = object;
  stub.handle = handle;
  stub.name = DatabaseRegistry::Instance().Name(&m_database) + ":" + HandleText(handle);
  m_byHandle[handle] = &stub;
  m_stubs.push_back(&stub);
  m_nextHandle = std::max(m_nextHandle, handle + 1);
  return &stub;
}

void ObjectTable::Clear() {
  DeleteResident();
  m_nextHandle = 1;
}

void ObjectTable::DeleteResident() {
  for (AcDbStub* stub : m_stubs) {
    AcDbObject* object = stub->object;
    stub->object = nullptr;
    stub->database = nullptr;
    if (object) ObjectAccess::DeleteByDatabase(object);
  }
  m_stubs.clear();
  m_byHandle.clear();
}

AcDbStub* ObjectTable::Find(Adesk::UInt64 handle) const {
  auto found = m_byHandle.find(handle);
  return found == m_byHandle.end() ? nullptr : found->second;
}

int ObjectTable::OpenCount() const {
  int count = 0;
  for (const AcDbStub* stub : m_stubs)
    if (stub->object && (stub->object->isReadEnabled() || stub->object->isNotifying())) ++count;
  return count;
}

void ObjectTable::Destroy() {
  kvs::testing::record("host.events", "goodbye", DatabaseRegistry::Instance().Name(&m_database));
  Notify([this](AcDbDatabaseReactor& r) { r.goodbye(&m_database); });
  DeleteResident();
}

}  // namespace kvs::standin::host
