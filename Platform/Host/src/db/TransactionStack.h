// The nested transactions of one database: what each level fetched, wrote and created.
#pragma once

#include "module/ReactorList.h"

#include <Host/AcDb.h>

#include <functional>
#include <string>
#include <vector>

namespace kvs::standin::host {

// Implementation notes: a level lists the objects it fetched (owned holds) and the objects written in
// it (each with a snapshot of what filing saves, kvsFilingSnapshot, and the erased flag, taken when
// the level grants write access or at the level's first write through a pointer an outer level
// fetched). An inner end merges its list into its parent's, keeping the parent's older snapshot; the
// outermost end releases the holds in fetch order with the close notifications. Abort restores the
// level's snapshots newest first, makes its creations permanently erased and releases its own holds
// silently.
class TransactionStack {
 public:
  explicit TransactionStack(AcDbDatabase& database) : m_database(database) {}
  ~TransactionStack();
  TransactionStack(const TransactionStack&) = delete;
  TransactionStack& operator=(const TransactionStack&) = delete;

  AcTransaction* Start();
  Acad::ErrorStatus End();
  Acad::ErrorStatus Abort();
  int Depth() const { return static_cast<int>(m_levels.size()); }
  AcTransaction* Top() const { return m_levels.empty() ? nullptr : m_levels.back().transaction; }

  Acad::ErrorStatus GetObject(int level, AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode,
                              bool openErased);
  Acad::ErrorStatus AddNewlyCreated(int level, AcDbObject* object);
  // An object held for write is about to change: the top level snapshots it unless it has already.
  void NoteWrite(AcDbObject& object);

  void AddReactor(AcTransactionReactor* reactor) { m_reactors.Add(reactor); }
  void RemoveReactor(AcTransactionReactor* reactor) { m_reactors.Remove(reactor); }

  // Databases with active transactions, one line each (end check "host.txn").
  static std::vector<std::string> ActiveLines();
  std::string DatabaseName() const;

 private:
  struct Entry {
    AcDbObject* object = nullptr;
    bool owns = false;         // the level fetched it and releases its hold
    bool hasSnapshot = false;  // the level gave write access: restore on abort
    bool wasErased = false;
    bool wasModified = false;
    bool created = false;
    std::function<void()> restore;
  };
  struct Level {
    AcTransaction* transaction;
    std::vector<Entry> entries;
  };

  // The level's entry for the object, made when missing.
  Entry& EntryOf(Level& level, AcDbObject& object);
  void TakeSnapshot(Entry& entry);
  // Journals "<event> db<n> <count>" to host.events, then calls member on every reactor over a snapshot.
  void Fire(const char* event, void (AcTransactionReactor::*member)(int&, AcTransactionManager*), int count);
  // Misuse unless the level is the top one.
  void CheckLevel(int level, const char* operation) const;

  AcDbDatabase& m_database;
  std::vector<Level> m_levels;
  bool m_restoring = false;
  ReactorList<AcTransactionReactor> m_reactors;  // an abort puts snapshots back: those writes are not the outer level's
};

}  // namespace kvs::standin::host
