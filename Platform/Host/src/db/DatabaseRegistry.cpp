// The live databases of the process and their journal names.
#include "db/DatabaseRegistry.h"

#include "editor/EditorEvents.h"
#include "module/HostReset.h"

#include <Host/Testing/HostTesting.h>

namespace kvs::standin::host {

DatabaseRegistry& DatabaseRegistry::Instance() {
  static DatabaseRegistry* registry = new DatabaseRegistry;  // never destroyed: databases may outlive statics
  return *registry;
}

// Numbers are not handed out again after Remove: with db1 and db2 made and db1 removed, the next
// is db3. Only StartTest sets the count back.
void DatabaseRegistry::Add(const AcDbDatabase* database) { m_numbers[database] = m_nextNumber++; }

// Both records go, because a later database may be allocated at the same address and would
// otherwise count as having had its farewell.
void DatabaseRegistry::Remove(const AcDbDatabase* database) {
  m_numbers.erase(database);
  m_toldFarewell.erase(database);
}

bool DatabaseRegistry::FirstFarewell(const AcDbDatabase* database) {
  // The live test comes first, so an unknown address is not inserted. The second member of
  // insert's result is true only when the pointer was new to the set.
  return IsLive(database) && m_toldFarewell.insert(database).second;
}

void DatabaseConstructed(AcDbDatabase* database) {
  EditorEvents::Fire("databaseConstructed", DatabaseRegistry::Instance().Name(database),
                     [&](AcEditorReactor& r) { r.databaseConstructed(database); });
}

void DatabaseToBeDestroyed(AcDbDatabase* database) {
  DatabaseRegistry& registry = DatabaseRegistry::Instance();
  // Silence is tested first, so a silent delete does not use up the farewell. The database is
  // marked before the event fires, so a reactor that leads back here does not fire it twice. This
  // has to run before Remove, after which the database is no longer live.
  if (registry.SilentDeletes() || !registry.FirstFarewell(database)) return;
  EditorEvents::Fire("databaseToBeDestroyed", registry.Name(database),
                     [&](AcEditorReactor& r) { r.databaseToBeDestroyed(database); });
}

bool DatabaseRegistry::IsLive(const AcDbDatabase* database) const { return m_numbers.count(database) != 0; }

std::string DatabaseRegistry::Name(const AcDbDatabase* database) const {
  if (!database) return "null";
  // The pointer serves only as a key and is not dereferenced, so a database that is already gone
  // can still be named.
  auto it = m_numbers.find(database);
  return it == m_numbers.end() ? "deleted" : "db" + std::to_string(it->second);
}

}  // namespace kvs::standin::host

namespace kvs::testing::host {

std::string databaseName(const AcDbDatabase* database) {
  kvs::standin::host::EnsureReset();
  return kvs::standin::host::DatabaseRegistry::Instance().Name(database);
}

}  // namespace kvs::testing::host
