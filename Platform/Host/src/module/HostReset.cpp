// The host layer's per-test reset hook, registered on first use.
#include "module/HostReset.h"

#include "db/DatabaseRegistry.h"
#include "db/ObjectAccess.h"
#include "db/TransactionStack.h"
#include "db/SystemVariables.h"
#include "docs/DocumentList.h"
#include "heap/HostHeap.h"
#include "opm/PaletteSet.h"
#include "osnap/OsnapGlyph.h"
#include "rx/ClassRegistry.h"

#include <Windows/Testing/Testing.h>

namespace kvs::standin::host {

namespace {

// Documents go first: closing them deletes their databases and gives their blocks back to the heap.
void ResetHost() {
  ClearPoisonedStubs();  // before anything asks an id of the test that ended
  // The reactors of the test that ended may be gone: what the reset deletes is deleted silently.
  DatabaseRegistry::Instance().SetSilentDeletes(true);
  DocumentList::Instance().CloseAllSilently();
  DatabaseRegistry::Instance().SetSilentDeletes(false);
  ClearWorkingDatabase();
  ClassRegistry::RestoreIfMade();
  SystemVariables::Instance().Reset();
  ResetOsnapGlyphSize();
  ResetPaletteSet();
  DatabaseRegistry::Instance().StartTest();
  HostHeap::Instance().StartTest();
}

}  // namespace

void EnsureReset() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  // Blocks and databases that exist before the first use belong to no test.
  DatabaseRegistry::Instance().StartTest();
  HostHeap::Instance().StartTest();
  kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host", &ResetHost);
  kvs::testing::registerEndCheck("host.open", &ObjectAccess::OpenObjectLines);
  kvs::testing::registerEndCheck("host.txn", &TransactionStack::ActiveLines);
}

}  // namespace kvs::standin::host
