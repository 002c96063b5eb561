// One database's objects: their stubs by handle, its transaction manager, undo flag and reactors.
#pragma once

#include "module/ReactorList.h"

#include <Host/AcDb.h>

#include <cstdint>
#include <string>
#include <vector>

// What an id points at. Stubs are never freed: a stale id stays safe to ask.
class AcDbStub {
 public:
  AcDbDatabase* database = nullptr;  // null once the database is gone
  AcDbObject* object = nullptr;      // null once the object is gone
  Adesk::UInt64 handle = 0;
  bool erased = false;
  bool permanentlyErased = false;
  std::string name;  // "db<n>:<HANDLE>", for journals and fault keys
};

namespace kvs::standin::host {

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
  // Deletes the resident objects silently (no goodbye) and starts the handles again at 1: a drawing
  // being read replaces an untouched default drawing. Their ids become stale.
  void Clear();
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
  // Deletes the resident objects and makes their ids stale; the handle count is kept.
  void DeleteResident();

  AcDbDatabase& m_database;
  std::vector<Slot> m_byHandle;
  std::vector<AcDbStub*> m_stubs;  // in handle order
  Adesk::UInt64 m_nextHandle = 1;
  AcTransactionManager* m_pTransactions;
  bool m_undoRecording = true;
  ReactorList<AcDbDatabaseReactor> m_reactors;
};

}  // namespace kvs::standin::host
