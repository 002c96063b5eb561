// The platform's interactive input service (the entity monitor), as the platform context hands it out
// (IKvContext::GetEntityMonitor, context slot 23). The interface and its records belong to the core
// headers.
#pragma once

#include <IKvEntityMonitor.h>
