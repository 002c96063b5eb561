// Registering and deleting the graphics container and the module's graphics context classes with the host
// at the module's load and unload: wiring rows whose default registers a stand-in host class of the name
// (KVSHostGate/FakeHostClasses.h) until the classes are built.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Host/AcRx.h>

// Registers the class of that name with the host.
extern WiringRow<void(const ACHAR* className)> RegisterGraphicsClass;
// Deletes the class of that name from the host.
extern WiringRow<void(const ACHAR* className)> DeleteGraphicsClass;
