// The property palette's page of the running command's properties.
#include "PropManager2/CommandProperties.h"

#include "IGate/CKvNativeGate.h"

constinit WiringRow<HRESULT(IKvPropertySource*)> FillRunningCommandProperties(
    &FillNativeGateCommandProperties);
