// Helpers of the platform start-up tests: ids as the journals write them, and wiring rows replaced for
// the length of a scope.
#pragma once

#include "WiringRowScope.h"

#include <KVSTypes.h>
#include <Windows/Types.h>

#include <cstdio>
#include <string>

namespace kvs::testing::gate {

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
inline std::string GuidText(const GUID& id) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2],
                id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return buffer;
}
// A work id as the object manager's journal writes it.
inline std::string GuidText(const kvsWorkID& id) { return GuidText(id.guid); }

// A wiring row replaced for the length of a scope.
template <class Signature>
using RowSwap = RowScope<Signature>;

}  // namespace kvs::testing::gate
