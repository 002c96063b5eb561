// Helpers of the platform start-up tests: ids as the journals write them, and wiring rows replaced for
// the length of a scope.
#pragma once

#include "KVSHostGate/WiringRow.h"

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

// Installs a body in a row and puts the previous one back at the end of the scope.
template <class Signature>
class RowSwap {
 public:
  RowSwap(WiringRow<Signature>& row, typename WiringRow<Signature>::Function body)
      : m_row(row), m_previous(row.Set(body)) {}
  ~RowSwap() { m_row.Set(m_previous); }
  RowSwap(const RowSwap&) = delete;
  RowSwap& operator=(const RowSwap&) = delete;

 private:
  WiringRow<Signature>& m_row;
  typename WiringRow<Signature>::Function m_previous;
};

}  // namespace kvs::testing::gate
