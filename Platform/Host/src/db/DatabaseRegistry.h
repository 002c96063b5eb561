// The live databases of the process, with the numbers that name them in journals.
#pragma once

#include <cstdint>
#include <map>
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

 private:
  std::map<const AcDbDatabase*, std::uint32_t> m_numbers;
  std::uint32_t m_nextNumber = 1;
};

// Makes none the working database without journaling (the reset, a deleted working database).
void ClearWorkingDatabase();

}  // namespace kvs::standin::host
