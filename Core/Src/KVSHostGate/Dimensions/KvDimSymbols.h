// The prefix symbols of dimension texts, indexed by the record's symbol number.
#pragma once

#include <Windows/Types.h>

inline constexpr int KvDimSymbolCount = 13;

// Entries 5 to 8, 11 and 12 are single private-use characters of the platform's fonts.
extern const WCHAR* const KvDimSymbols[KvDimSymbolCount];

// The symbol of a number; the empty text for a number outside the table.
const WCHAR* KvDimSymbol(int index);
