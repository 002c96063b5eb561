// The palette rows of the platform's start and stop.
#include "Palette/StartupPaletteRows.h"

#include "Palette/CAcadTabManager.h"
#include "PropManager2/StdPropertyMaps.h"
#include "ScaleDlg/CScaleCB.h"
#include "ScaleDlg/KvPane.h"

namespace {

void AddPanes() { CreateScalePanes(); }

void ShutdownTabs() {
  if (CAcadTabManager* manager = CAcadTabManager::Live()) manager->ShutdownTabManager();
}

}  // namespace

constinit WiringRow<void()> BuildStdPropertyTables(&BuildStdPropertyMaps);
constinit WiringRow<void()> AddScalePane(&AddPanes);
constinit WiringRow<void()> RemoveScalePane(&RemoveScalePanes);
constinit WiringRow<void(void*)> ScaleCommand(&ScaleBarCommand);
constinit WiringRow<void()> ShutdownTabManager(&ShutdownTabs);

void KvScaleCommand(void* argument) { ScaleCommand(argument); }
