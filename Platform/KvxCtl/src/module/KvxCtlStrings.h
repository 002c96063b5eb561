// KvxCtl's string table, which the library registers under its module handle while it is loaded.
#pragma once

#include <Windows/Resources.h>

#include <cstddef>

namespace kvs::standin::kvxctl {

// The entries, static data for RegisterStringTable.
const StringResource* StringTable();
std::size_t StringCount();

}  // namespace kvs::standin::kvxctl
