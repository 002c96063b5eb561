// Journal text helpers shared by the layer's recording managers.
#pragma once

#include <KVSTypes.h>
#include <Windows/Types.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace kvs::standin::kvtyp {

inline constexpr const char* kContextChannel = "kvtyp.context";
inline constexpr const char* kObjManagerChannel = "kvtyp.objmgr";

// Integers in decimal, separated by blanks.
std::string Numbers(std::initializer_list<std::int64_t> values);
// A GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::string GuidText(const GUID& id);
inline std::string IdText(const kvsWorkID& id) {
  return GuidText(id.guid);
}
// An HRESULT as "0x" and eight hex digits.
std::string HresultText(HRESULT hr);

}  // namespace kvs::standin::kvtyp
