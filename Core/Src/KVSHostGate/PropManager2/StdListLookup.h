// The lookups of the standard property value-name lists and maps: the one rule every query uses.
#pragma once

#include "PropManager2/StdPropertyMaps.h"

#include <KvsStrings.h>

#include <cstdint>

// The text at index of the list; an index below 0 or at or past the list's size gives an empty text.
KvsStringW StdListText(const StdPropertyNameList& list, std::int64_t index);
// The text under key in a code map (text justification, MText attachment); empty when the map has none.
KvsStringW StdCodeText(const StdPropertyCodeTextMap& map, std::uint16_t key);
