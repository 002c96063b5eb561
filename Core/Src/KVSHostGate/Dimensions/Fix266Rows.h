// The command "fix266": the repair of dimension association containers of old drawings. A wiring row
// until the old-drawing dimension classes supply its body; the default only reports the call to the
// debugger output.
#pragma once

#include "KVSHostGate/WiringRow.h"

extern WiringRow<void(void* argument)> Fix266Command;

// The fixed entry point the command table keeps; calls the row's current body.
void KvFix266Command(void* argument);
