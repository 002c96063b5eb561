// The command "fix266": the removal of the dimension associativity containers of a damaged drawing.
// Its body is Fix266CommandBody (Dimensions/OldDimAssocContainers.h).
#pragma once

#include "KVSHostGate/WiringRow.h"

extern WiringRow<void(void* argument)> Fix266Command;

// The fixed entry point the command table keeps; calls the row's current body.
void KvFix266Command(void* argument);
