// The event bridge attached to and detached from the drawings open when the module loads and unloads.
#include "EventsCaller/CEventsCaller.h"
