// The module's stack of entity monitors running an input.
#include "EntityMonitor/ActiveMonitors.h"

std::vector<KvActiveMonitor> gActiveMonitors;
