// The property palette's page of the running command's platform properties, as the native gate's slot 49
// reaches it. Its default body is the installed native gate's (FillNativeGateCommandProperties); tests
// replace it for a while to watch the calls.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

class IKvPropertySource;

// Fills the running command's properties from the source (null: empties them); the command is the native
// gate's current command name.
extern WiringRow<HRESULT(IKvPropertySource* source)> FillRunningCommandProperties;
