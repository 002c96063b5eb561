// Remembered lists: most-recently-used texts kept as one settings value.
#pragma once

#include <KT/KT.h>

#include <string>
#include <vector>

namespace kvs::standin::kt {

// The entries joined by '|'. Within an entry '%', '|', quotes and spaces are written "%XX" (two
// upper-case hex digits), so the profile file's trimming and unquoting never change a value.
std::u16string EncodeList(const std::vector<KvsStringW>& entries);
// Reads a stored value back. Damaged text reads as well as it can: a '%' without two hex digits is
// taken literally, empty entries and entries holding control characters are dropped, and at most
// KT_LIST_MAX_ENTRIES entries are taken, from the front.
std::vector<KvsStringW> DecodeList(const KvsStringW& stored);

}  // namespace kvs::standin::kt
