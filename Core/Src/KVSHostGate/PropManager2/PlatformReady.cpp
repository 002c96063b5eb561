// The platform-ready flag.
#include "PropManager2/PlatformReady.h"

bool gbPlatformReady = false;
