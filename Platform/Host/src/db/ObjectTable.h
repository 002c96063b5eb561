// One database's objects: their stubs by handle, its transaction manager, undo flag and reactors.
#pragma once

#include "module/ReactorList.h"

#include <Host/AcDb.h>

#include <cstdint>
#include <string>
#include <vector>

// What an id points at. Stubs come from one process-wide pool and are never unmapped: when their
// database goes they stay as they were (database null) and go back to the pool; reused, a stub takes
// the next generation. An id is the stub's address with that generation in its top 16 bits, so an id
// of a stub's earlier life resolves to the dead stub (no database, no object, handle 0, name "stale")
// and a stale id stays safe to ask. A stub whose generation reached the largest is not reused.
class AcDbStub {
 public:
  AcDbDatabase* database = nullptr;  // null once the database is gone
  AcDbObject* object = nullptr;      // null once the object is gone
  Adesk::UInt64 handle = 0;
  bool erased = false;
  bool permanentlyErased = false;
  std::uint16_t generation = 0;
  std::string name;  // "db<n>:<HANDLE>", for journals and fault keys
  bool filingIn = false;  // a drawing reader is filing the object in: it holds it for write
  bool poisoned = false;  // test control: every use of an id of this stub throws AcDbBadStub
};

namespace kvs::standin::host {

// The stub an id's word names now: null for the null id, the dead stub for a stale generation. A
// poisoned stub throws AcDbBadStub.
constexpr int kStubGenerationShift = 48;
AcDbStub& DeadStub();
[[noreturn]] void ThrowBadStub();
inline AcDbStub* ResolveStubWord(AcDbStub* word) {
  const auto bits = reinterpret_cast<std::uintptr_t>(word);
  if (!bits) return nullptr;
  auto* stub = reinterpret_cast<AcDbStub*>(bits & ((std::uintptr_t(1) << kStubGenerationShift) - 1));
  if (stub->generation != (bits >> kStubGenerationShift)) return &DeadStub();
  if (stub->poisoned) ThrowBadStub();
  return stub;
}
// Whether the address part of an id's word is a stub of the pool (any generation).
bool IsPoolStub(const AcDbStub* word);
// Poisons the stub an id's word names in its current life; the reset clears every poisoned stub.
void PoisonStub(AcDbStub* word);
void ClearPoisonedStubs();
// The word of an id of the stub in its current life.
inline AcDbStub* StubWord(AcDbStub* stub) {
  if (!stub) return nullptr;
  return reinterpret_cast<AcDbStub*>(reinterpret_cast<std::uintptr_t>(stub) |
                                     (std::uintptr_t(stub->generation) << kStubGenerationShift));
}

class ObjectTable {
 public:
  explicit ObjectTable(AcDbDatabase& database);
  ~ObjectTable();
  ObjectTable(const ObjectTable&) = delete;
  ObjectTable& operator=(const ObjectTable&) = delete;

  // A new stub for the object with the next handle.
  AcDbStub* Add(AcDbObject* object);
  // Makes room for count more stubs (a drawing being read).
  void Reserve(std::size_t count);
  AcDbStub* Find(Adesk::UInt64 handle) const;
  // A new stub for the object under the given handle (a drawing being read); later handles continue
  // after the largest. Null for the null handle or one in use.
  AcDbStub* AddAt(AcDbObject* object, Adesk::UInt64 handle);
  // Starts loading the slot where the handle is indexed or would be (a reader about to add many).
  void Prefetch(Adesk::UInt64 handle) const;
  // What the table held, taken out by Detach: the objects stay alive under their stubs, so their ids
  // still resolve, but the table no longer lists or finds them.
  class Held {
   public:
    Held() = default;
    Held(Held&&) = default;
    Held& operator=(Held&&) = default;

   private:
    friend class ObjectTable;
    std::vector<AcDbStub*> m_stubs;
    Adesk::UInt64 m_nextHandle = 1;
  };
  // Takes every object out of the table and starts the handles again at 1: a drawing being read builds
  // its objects beside the ones it replaces, and keeps those until it knows whether it succeeded.
  Held Detach();
  // Deletes the table's objects silently (their ids become stale) and puts the held ones back as they
  // were: a read that failed leaves the database as it found it.
  void Restore(Held&& held);
  // Deletes the held objects silently (no goodbye); their ids become stale.
  static void Drop(Held&& held);
  Adesk::UInt64 NextHandle() const { return m_nextHandle; }
  // The stubs in handle order, the purged ones included.
  const std::vector<AcDbStub*>& StubsInOrder() const { return m_stubs; }
  // Objects with an open or a transaction's hold.
  int OpenCount() const;

  // Tells the reactors goodbye, then deletes the resident objects and makes their ids stale.
  void Destroy();

  AcTransactionManager* Transactions() const { return m_pTransactions; }
  TransactionStack& Stack() const { return *m_pTransactions->m_pStack; }
  bool UndoRecording() const { return m_undoRecording; }
  void SetUndoRecording(bool on) { m_undoRecording = on; }
  // Whether the drawing changed since it was made, read or saved (DBMOD): an object appended, modified,
  // erased or unerased, or a header variable changed.
  bool Changed() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  void AddReactor(AcDbDatabaseReactor* reactor) { m_reactors.Add(reactor); }
  void RemoveReactor(AcDbDatabaseReactor* reactor) { m_reactors.Remove(reactor); }
  // Calls fire on every reactor registered now that is still registered when its turn comes.
  template <class Fire>
  void Notify(Fire fire) {
    m_reactors.Notify(fire);
  }

 private:
  AcDbStub* NewStub(AcDbObject* object, Adesk::UInt64 handle);
  // The handle index: open addressing over a power-of-two number of slots, at most half full; a free
  // slot has handle 0. Entries are only added, or all dropped at once.
  struct Slot {
    Adesk::UInt64 handle = 0;
    AcDbStub* stub = nullptr;
  };
  std::size_t SlotOf(Adesk::UInt64 handle) const;
  void Index(AcDbStub* stub);
  void Rehash(std::size_t slots);
  // Deletes the resident objects, makes their ids stale and gives every stub back to the pool; the
  // handle count is kept.
  void DeleteResident();
  static void DeleteObjects(std::vector<AcDbStub*>& stubs);

  AcDbDatabase& m_database;
  std::vector<Slot> m_byHandle;
  std::vector<AcDbStub*> m_stubs;  // in handle order
  Adesk::UInt64 m_nextHandle = 1;
  AcTransactionManager* m_pTransactions;
  bool m_undoRecording = true;
  bool m_changed = false;
  ReactorList<AcDbDatabaseReactor> m_reactors;
};

}  // namespace kvs::standin::host
