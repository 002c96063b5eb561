// The factory of the dimension adapter KvDbDimension ({00000011-0001-...}): a wiring row until the
// adapter is built; the default answers E_NOTIMPL with a null output.
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

class IKvObject;

extern WiringRow<HRESULT(IKvObject** object)> CreateKvDbDimension;
