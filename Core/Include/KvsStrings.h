// Searches in lists of platform strings that ignore case.
#pragma once

#include <KT/KT.h>
#include <KvsArray.h>
#include <Windows/Strings.h>

#include <algorithm>

// From index start upward (a negative start counts from 0), the first element equal to text ignoring
// case (_wcsicmp; a null text is an empty text): stores its index and answers true. Answers false and
// leaves index untouched when there is none.
inline bool FindNoCase(const KvsArray<KvsStringW>& list, const WCHAR* text, int& index, int start = 0) {
  for (int i = std::max(start, 0); i < list.GetSize(); ++i) {
    if (_wcsicmp(list[i].GetString(), text) != 0) continue;
    index = i;
    return true;
  }
  return false;
}

// Whether FindNoCase finds text from start.
inline bool ContainsNoCase(const KvsArray<KvsStringW>& list, const WCHAR* text, int start = 0) {
  int index = 0;
  return FindNoCase(list, text, index, start);
}

// The names other components give the same searches.
inline bool FindStringNoCase(const KvsArray<KvsStringW>& list, const WCHAR* text, int& index, int start = 0) {
  return FindNoCase(list, text, index, start);
}
inline bool HasStringNoCase(const KvsArray<KvsStringW>& list, const WCHAR* text, int start = 0) {
  return ContainsNoCase(list, text, start);
}
