// Registering and deleting the multi-mode grip extension class with the host at the module's load and
// unload: wiring rows whose default registers a stand-in host class of the name under its parent
// (KVSHostGate/FakeHostClasses.h) until the grip component supplies the class.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Host/AcRx.h>

// Registers the class of that name with the host.
extern WiringRow<void(const ACHAR* className)> RegisterEntityClass;
// Deletes the class of that name from the host.
extern WiringRow<void(const ACHAR* className)> DeleteEntityClass;
