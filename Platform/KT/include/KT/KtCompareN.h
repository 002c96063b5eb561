// The comparison of the first n characters of two texts, as the string's Compare compares whole texts.
// Kept out of KT.h, which everything includes.
#pragma once

#include <KT/KT.h>

// The first count characters of each text compared as Compare does (a text shorter than count takes
// part whole); a count of 0 or less compares nothing and answers 0. A null text is an empty one.
template <class Char>
int KvsCompareN(const KvsStringT<Char>& text, const Char* other, int count) {
  if (count <= 0) return 0;
  return text.Left(count).Compare(KvsStringT<Char>(other).Left(count).GetString());
}
