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

 private:
  std::map<const AcDbDatabase*, std::uint32_t> m_numbers;
  std::set<const AcDbDatabase*> m_toldFarewell;
  bool m_silentDeletes = false;
  std::uint32_t m_nextNumber = 1;
};

// Fires databaseToBeDestroyed to the editor reactors unless it was fired for the database already or
// deletes are silent.
void DatabaseToBeDestroyed(AcDbDatabase* database);

// Makes none the working database without journaling (the reset, a deleted working database).
void ClearWorkingDatabase();

}  // namespace kvs::standin::host
