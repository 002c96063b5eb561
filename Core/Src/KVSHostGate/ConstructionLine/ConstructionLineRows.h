// The construction-line component as the event bridge calls it.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

// An ordinary host command ended (its normalised name, 0): a pending circle request of the platform is
// finished when the command was "circle".
extern WiringRow<void(const WCHAR* commandName, int flag)> FinishConstructionCircle;
