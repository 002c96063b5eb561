// The layout manager's switches for new layouts: kept, journaled and put back before each test.
#include <Host/AcDbLayout.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"

namespace {

// Holds two switches for new layouts in a single object that State creates on first use and the
// manager's getters and setters share. Both start as true, and the setters journal the call before
// storing the value.
struct Switches {
  bool createViewport = true;
  bool showPageSetup = true;
};

Switches& State() {
  static Switches* switches = [] {
    kvs::standin::host::EnsureReset();
    // The reset hook is registered only under test, once, because the static's initialiser runs
    // once. It assigns through the pointer, so the object itself stays the same.
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.layout.switches",
                                  [] { *switches = Switches{}; });
    return new Switches();
  }();
  return *switches;
}

}  // namespace

bool AcDbLayoutManager::createViewportForNewLayouts() const { return State().createViewport; }

void AcDbLayoutManager::setCreateViewportForNewLayouts(bool on) {
  kvs::testing::record("host.layout", "setCreateViewportForNewLayouts", on ? "1" : "0");
  State().createViewport = on;
}

bool AcDbLayoutManager::showPageSetupForNewLayouts() const { return State().showPageSetup; }

void AcDbLayoutManager::setShowPageSetupForNewLayouts(bool on) {
  kvs::testing::record("host.layout", "setShowPageSetupForNewLayouts", on ? "1" : "0");
  State().showPageSetup = on;
}
