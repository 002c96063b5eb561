// The factory of the dimension adapter KvDbDimension ({00000011-0001-...}) as a wiring row; its
// default is KvDbDimension::CreateInstance (Dimensions/KvDbDimension.h).
#pragma once

#include "KVSHostGate/WiringRow.h"

#include <Windows/Types.h>

class IKvObject;

extern WiringRow<HRESULT(IKvObject** object)> CreateKvDbDimension;
