// The host application services: the working database.
#include <Host/AcDb.h>

#include "db/DatabaseRegistry.h"
#include "module/HostReset.h"

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

namespace {

AcDbDatabase* s_pWorkingDatabase = nullptr;
AcDbHostApplicationServices s_services;

}  // namespace

AcDbDatabase* AcDbHostApplicationServices::workingDatabase() const {
  kvs::standin::host::EnsureReset();
  return s_pWorkingDatabase;
}

void AcDbHostApplicationServices::setWorkingDatabase(AcDbDatabase* database) {
  kvs::standin::host::EnsureReset();
  const auto& registry = kvs::standin::host::DatabaseRegistry::Instance();
  if (database && !registry.IsLive(database) && kvs::testing::active())
    kvs::testing::misuse("setWorkingDatabase of a deleted database");
  kvs::testing::record("host.events", "setWorkingDatabase", registry.Name(database));
  s_pWorkingDatabase = database;
}

AcDbHostApplicationServices* acdbHostApplicationServices() { return &s_services; }

namespace kvs::standin::host {

void ClearWorkingDatabase() { s_pWorkingDatabase = nullptr; }

}  // namespace kvs::standin::host
