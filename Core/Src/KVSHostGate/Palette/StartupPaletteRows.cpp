// The palette rows of the platform's start and stop.
#include "Palette/StartupPaletteRows.h"

#include "Palette/CAcadTabManager.h"
#include "PropManager2/StdPropertyMaps.h"

namespace {

void Nothing() {}
void NoCommand(void*) {}

void ShutdownTabs() {
  if (CAcadTabManager* manager = CAcadTabManager::Live()) manager->ShutdownTabManager();
}

}  // namespace

constinit WiringRow<void()> BuildStdPropertyTables(&BuildStdPropertyMaps);
constinit WiringRow<void()> AddScalePane(&Nothing);
constinit WiringRow<void()> RemoveScalePane(&Nothing);
constinit WiringRow<void(void*)> ScaleCommand(&NoCommand);
constinit WiringRow<void()> ShutdownTabManager(&ShutdownTabs);

void KvScaleCommand(void* argument) { ScaleCommand(argument); }
