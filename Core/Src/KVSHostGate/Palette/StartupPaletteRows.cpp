// The palette rows of the platform's start and stop.
#include "Palette/StartupPaletteRows.h"

namespace {

void Nothing() {}
void NoCommand(void*) {}

}  // namespace

constinit WiringRow<void()> BuildStdPropertyTables(&Nothing);
constinit WiringRow<void()> AddScalePane(&Nothing);
constinit WiringRow<void()> RemoveScalePane(&Nothing);
constinit WiringRow<void(void*)> ScaleCommand(&NoCommand);
constinit WiringRow<void()> SaveTabManager(&Nothing);

void KvScaleCommand(void* argument) { ScaleCommand(argument); }
