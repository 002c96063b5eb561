// The property palette's page of the running command's platform properties, as the native gate's slot 49
// reaches it. The property palette installs the body; until then the row answers E_NOTIMPL.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

class IKvPropertySource;

// Fills the running command's properties from the source (null: empties them); the command is the native
// gate's current command name.
extern WiringRow<HRESULT(IKvPropertySource* source)> FillRunningCommandProperties;
