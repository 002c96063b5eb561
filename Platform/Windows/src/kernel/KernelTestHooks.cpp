// The kernel's test hooks: the Windows-order reset and the end check for modules left loaded.
#include <Windows/Testing/Testing.h>

#include "KernelInternal.h"
#include "ModuleTable.h"

namespace kvs::standin {

void EnsureKernelTestHooks() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.kernel", [] {
    ModuleTable::instance().reset();
    UnmapDrives();
    ClearEnvironmentOverlay();
  });
  kvs::testing::registerEndCheck("win.modules", [] { return ModuleTable::instance().leftLoaded(); });
}

}  // namespace kvs::standin
