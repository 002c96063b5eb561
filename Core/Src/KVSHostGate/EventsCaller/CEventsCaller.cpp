// The module's event bridge object.
#include "EventsCaller/CEventsCaller.h"

bool gGateAppending = false;
