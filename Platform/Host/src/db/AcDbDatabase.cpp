// The drawing database: its life on the host heap and its header variable TILEMODE.
#include <Host/AcDb.h>

#include "db/DatabaseRegistry.h"
#include "docs/DocumentList.h"
#include "module/HostReset.h"

#include <Windows/Testing/Testing.h>

namespace {

using kvs::standin::host::DatabaseRegistry;

// Logs the misuse without throwing: it is found while a destructor runs.
void LogMisuse(const std::string& message) {
  if (!kvs::testing::active()) return;
  try {
    kvs::testing::misuse(message);
  } catch (const kvs::testing::StandInMisuse&) {
  }
}

}  // namespace

AcDbDatabase::AcDbDatabase(bool, bool) {
  kvs::standin::host::EnsureReset();
  DatabaseRegistry::Instance().Add(this);
}

AcDbDatabase::~AcDbDatabase() {
  const std::string name = DatabaseRegistry::Instance().Name(this);
  auto& documents = kvs::standin::host::DocumentList::Instance();
  if (documents.DocumentOf(this)) {
    LogMisuse("AcDbDatabase " + name + " deleted while its document is open");
    documents.DetachDatabase(this);
  }
  if (acdbHostApplicationServices()->workingDatabase() == this) {
    LogMisuse("AcDbDatabase " + name + " deleted while it is the working database");
    kvs::standin::host::ClearWorkingDatabase();
  }
  DatabaseRegistry::Instance().Remove(this);
}

void* AcDbDatabase::operator new(std::size_t size) noexcept { return acHeapAlloc(nullptr, size); }

void AcDbDatabase::operator delete(void* block) noexcept { acHeapFree(nullptr, block); }

Acad::ErrorStatus AcDbDatabase::setTilemode(bool mode) {
  m_tilemode = mode;
  return Acad::eOk;
}
