// Registering and deleting the multi-mode grip extension class with the host at the module's load and
// unload: wiring rows whose defaults register and delete CKvMultiModesGripPE
// (kvsBaseObject/CKvMultiModesGripPE.h).
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Host/AcRx.h>

// Registers the class of that name with the host.
extern WiringRow<void(const ACHAR* className)> RegisterEntityClass;
// Deletes the class of that name from the host.
extern WiringRow<void(const ACHAR* className)> DeleteEntityClass;
