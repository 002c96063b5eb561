// One database's objects: their stubs by handle, its transaction manager, undo flag and reactors.
#include "db/ObjectTable.h"

#include "db/DatabaseRegistry.h"
#include "db/ObjectAccess.h"

#include <Host/AcDbStubCheck.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <bit>
#include <deque>
#include <unordered_set>

namespace kvs::standin::host {

namespace {

// Every stub made, and those given back, ready for reuse; never freed, so an id outliving its stub's
// life stays safe to ask.
struct StubPool {
  std::deque<AcDbStub> stubs;
  std::vector<AcDbStub*> free;
  std::unordered_set<const AcDbStub*> made;  // the address of every stub in stubs
  std::vector<AcDbStub*> poisoned;
};

StubPool& Pool() {
  static auto* pool = new StubPool;
  return *pool;
}

constexpr std::uint16_t kLastGeneration = 0xFFFF;

// A stub for a new life: a given-back one under its next generation, else a new one.
AcDbStub& TakeStub() {
  StubPool& pool = Pool();
  if (pool.free.empty()) {
    AcDbStub& stub = pool.stubs.emplace_back();
    pool.made.insert(&stub);
    // Ids keep the generation above the address.
    if (reinterpret_cast<std::uintptr_t>(&stub) >> kStubGenerationShift)
      kvs::testing::misuse("a stub's address reaches the bits of the id's generation");
    return stub;
  }
  AcDbStub& stub = *pool.free.back();
  pool.free.pop_back();
  ++stub.generation;
  stub.erased = stub.permanentlyErased = stub.filingIn = stub.poisoned = false;
  return stub;
}

void GiveBack(AcDbStub& stub) {
  if (stub.generation != kLastGeneration) Pool().free.push_back(&stub);
}

std::string HandleText(Adesk::UInt64 handle) {
  ACHAR buffer[20];
  AcDbHandle(handle).getIntoAsciiBuffer(buffer, 20);
  std::string text;
  for (const ACHAR* c = buffer; *c; ++c) text += static_cast<char>(*c);
  return text;
}

}  // namespace

void ThrowBadStub() { throw AcDbBadStub(); }

bool IsPoolStub(const AcDbStub* word) {
  const auto bits = reinterpret_cast<std::uintptr_t>(word);
  const auto* stub = reinterpret_cast<const AcDbStub*>(bits & ((std::uintptr_t(1) << kStubGenerationShift) - 1));
  return bits && Pool().made.count(stub) != 0;
}

void PoisonStub(AcDbStub* word) {
  AcDbStub* stub = ResolveStubWord(word);
  if (!stub || stub == &DeadStub()) return;
  stub->poisoned = true;
  Pool().poisoned.push_back(stub);
}

void ClearPoisonedStubs() {
  for (AcDbStub* stub : Pool().poisoned) stub->poisoned = false;
  Pool().poisoned.clear();
}

AcDbStub& DeadStub() {
  static auto* dead = new AcDbStub{nullptr, nullptr, 0, false, false, 0, "stale"};
  return *dead;
}

ObjectTable::ObjectTable(AcDbDatabase& database)
    : m_database(database), m_pTransactions(::new AcTransactionManager(database)) {}

ObjectTable::~ObjectTable() { ::delete m_pTransactions; }

AcDbStub* ObjectTable::Add(AcDbObject* object) { return NewStub(object, m_nextHandle); }

AcDbStub* ObjectTable::AddAt(AcDbObject* object, Adesk::UInt64 handle) {
  // Every handle in use is below the next one, so a drawing read in handle order never searches.
  if (handle == 0 || (handle < m_nextHandle && Find(handle))) return nullptr;
  return NewStub(object, handle);
}

void ObjectTable::Reserve(std::size_t count) {
  m_stubs.reserve(m_stubs.size() + count);
  std::size_t slots = m_byHandle.empty() ? 16 : m_byHandle.size();
  while (slots < (m_stubs.size() + count) * 2) slots *= 2;
  if (slots > m_byHandle.size()) Rehash(slots);
}

std::size_t ObjectTable::SlotOf(Adesk::UInt64 handle) const {
  // Fibonacci hashing: the product's high bits pick the slot, so handles in a row spread out.
  const int bits = std::countr_zero(m_byHandle.size());
  return static_cast<std::size_t>((handle * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

void ObjectTable::Prefetch(Adesk::UInt64 handle) const {
  if (!m_byHandle.empty()) __builtin_prefetch(&m_byHandle[SlotOf(handle)], 1);
}

void ObjectTable::Index(AcDbStub* stub) {
  const std::size_t mask = m_byHandle.size() - 1;
  std::size_t slot = SlotOf(stub->handle);
  while (m_byHandle[slot].handle != 0) slot = (slot + 1) & mask;
  m_byHandle[slot] = Slot{stub->handle, stub};
}

void ObjectTable::Rehash(std::size_t slots) {
  m_byHandle.assign(slots, Slot{});
  for (AcDbStub* stub : m_stubs) Index(stub);
}

AcDbStub* ObjectTable::NewStub(AcDbObject* object, Adesk::UInt64 handle) {
  AcDbStub& stub = TakeStub();
  stub.database = &m_database;
  stub.object = object;
  stub.handle = handle;
  stub.name = DatabaseRegistry::Instance().Name(&m_database) + ":" + HandleText(handle);
  m_stubs.push_back(&stub);
  if ((m_stubs.size()) * 2 > m_byHandle.size())
    Rehash(m_byHandle.empty() ? 16 : m_byHandle.size() * 2);
  else
    Index(&stub);
  m_nextHandle = std::max(m_nextHandle, handle + 1);
  return &stub;
}

ObjectTable::Held ObjectTable::Detach() {
  Held held;
  held.m_stubs = std::move(m_stubs);
  held.m_nextHandle = m_nextHandle;
  m_stubs.clear();
  m_byHandle.clear();
  m_nextHandle = 1;
  return held;
}

void ObjectTable::Restore(Held&& held) {
  DeleteResident();
  m_stubs = std::move(held.m_stubs);
  m_nextHandle = held.m_nextHandle;
  held.m_stubs.clear();
  if (!m_stubs.empty()) Rehash(std::max<std::size_t>(16, std::bit_ceil(m_stubs.size() * 2)));
}

void ObjectTable::Drop(Held&& held) {
  DeleteObjects(held.m_stubs);
  held.m_stubs.clear();
}

void ObjectTable::DeleteResident() {
  DeleteObjects(m_stubs);
  m_stubs.clear();
  m_byHandle.clear();
}

void ObjectTable::DeleteObjects(std::vector<AcDbStub*>& stubs) {
  for (AcDbStub* stub : stubs) {
    AcDbObject* object = stub->object;
    stub->object = nullptr;
    stub->database = nullptr;
    if (object) ObjectAccess::DeleteByDatabase(object);
  }
  for (AcDbStub* stub : stubs) GiveBack(*stub);
}

AcDbStub* ObjectTable::Find(Adesk::UInt64 handle) const {
  if (handle == 0 || m_byHandle.empty()) return nullptr;
  const std::size_t mask = m_byHandle.size() - 1;
  for (std::size_t slot = SlotOf(handle); m_byHandle[slot].handle != 0; slot = (slot + 1) & mask)
    if (m_byHandle[slot].handle == handle) return m_byHandle[slot].stub;
  return nullptr;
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
