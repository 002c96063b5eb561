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

AcDbStub* ObjectTable::Add(AcDbObject* object) {
  AcDbStub& stub = Stubs().emplace_back();
  stub.database = &m_database;
  stub.object = object;
  stub.handle = m_nextHandle++;
  stub.name = DatabaseRegistry::Instance().Name(&m_database) + ":" + HandleText(stub.handle);
  m_byHandle[stub.handle] = &stub;
  m_stubs.push_back(&stub);
  return &stub;
}

AcDbStub* ObjectTable::AddAt(AcDbObject* object, Adesk::UInt64 handle) {
  if (handle == 0 || m_byHandle.count(handle)) return nullptr;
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
  for (AcDbStub* stub : m_stubs) {
    AcDbObject* object = stub->object;
    stub->object = nullptr;
    stub->database = nullptr;
    if (object) ObjectAccess::DeleteByDatabase(object);
  }
  m_stubs.clear();
  m_byHandle.clear();
  m_nextHandle = 1;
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
  for (AcDbStub* stub : m_stubs) {
    AcDbObject* object = stub->object;
    stub->object = nullptr;
    stub->database = nullptr;
    if (object) ObjectAccess::DeleteByDatabase(object);
  }
  m_stubs.clear();
  m_byHandle.clear();
}

void ObjectTable::AddReactor(AcDbDatabaseReactor* reactor) {
  if (reactor && !IsRegistered(reactor)) m_reactors.push_back(reactor);
}

void ObjectTable::RemoveReactor(AcDbDatabaseReactor* reactor) {
  m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

bool ObjectTable::IsRegistered(const AcDbDatabaseReactor* reactor) const {
  return std::find(m_reactors.begin(), m_reactors.end(), reactor) != m_reactors.end();
}

}  // namespace kvs::standin::host
