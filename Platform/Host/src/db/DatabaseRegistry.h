// The live databases of the process, with the numbers that name them in journals.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

class AcDbDatabase;

namespace kvs::standin::host {

class DatabaseRegistry {
 public:
  static DatabaseRegistry& Instance();

  void Add(const AcDbDatabase* database);
  void Remove(const AcDbDatabase* database);
  bool IsLive(const AcDbDatabase* database) const;
  // "db<n>", "null" for none, "deleted" for a database that is not live.
  std::string Name(const AcDbDatabase* database) const;
  // Numbers start again at 1 for the databases made from now on.
  void StartTest() { m_nextNumber = 1; }

  // databaseToBeDestroyed is fired once per database: true the first time it is asked for a live one.
  bool FirstFarewell(const AcDbDatabase* database);
  // While set (the per-test reset deletes what tests left), deleting a database fires nothing.
  void SetSilentDeletes(bool silent) { m_silentDeletes = silent; }
  bool SilentDeletes() const { return m_silentDeletes; }
  // While held, a new database does not announce itself from its constructor: its maker (the document
  // manager's sequences) announces it at its own place, or not at all (the silent test open).
  void HoldConstructed(bool hold) { m_constructedHeld += hold ? 1 : -1; }
  bool ConstructedHeld() const { return m_constructedHeld > 0; }

 private:
  std::map<const AcDbDatabase*, std::uint32_t> m_numbers;
  std::set<const AcDbDatabase*> m_toldFarewell;
  bool m_silentDeletes = false;
  int m_constructedHeld = 0;
  std::uint32_t m_nextNumber = 1;
};

// Fires databaseConstructed to the editor reactors ("databaseConstructed db<n>").
void DatabaseConstructed(AcDbDatabase* database);

// Holds databaseConstructed back from the constructors of the databases made while it lives.
class ConstructedHold {
 public:
  ConstructedHold() { DatabaseRegistry::Instance().HoldConstructed(true); }
  ~ConstructedHold() { DatabaseRegistry::Instance().HoldConstructed(false); }
  ConstructedHold(const ConstructedHold&) = delete;
  ConstructedHold& operator=(const ConstructedHold&) = delete;
};

// Fires databaseToBeDestroyed to the editor reactors unless it was fired for the database already or
// deletes are silent.
void DatabaseToBeDestroyed(AcDbDatabase* database);

// Makes none the working database without journaling (the reset, a deleted working database).
void ClearWorkingDatabase();

}  // namespace kvs::standin::host
