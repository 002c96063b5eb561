// Registering and deleting the custom entities and objects (kvsDbObject, the pseudo-primitives, the old-
// data stubs, the grip extension) with the host at the module's load and unload: wiring rows whose default
// registers a stand-in host class of the name (KVSHostGate/FakeHostClasses.h) until the classes are built.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Host/AcRx.h>

// Registers the class of that name with the host.
extern WiringRow<void(const ACHAR* className)> RegisterEntityClass;
// Deletes the class of that name from the host.
extern WiringRow<void(const ACHAR* className)> DeleteEntityClass;
