// The module's global objects.
#include "KVSHostGate/ModuleObjects.h"

namespace {

bool gAttached = false;

}  // namespace

void AttachModuleObjects() { gAttached = true; }

void DetachModuleObjects() { gAttached = false; }

bool ModuleObjectsAttached() { return gAttached; }
