// Element-wise comparison of the geometry values' arrays.
#pragma once

#include <KvsArray.h>

#include <functional>

namespace kvs::standin {

// The arrays have as many elements and each pair is equal by `same` (operator== unless given).
template <class T, class Same = std::equal_to<>>
bool SameElements(const KvsArray<T>& a, const KvsArray<T>& b, Same same = {}) {
  if (a.GetSize() != b.GetSize()) return false;
  for (int i = 0; i < a.GetSize(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

// Points and vectors compared within the global tolerance.
inline constexpr auto kWithinTol = [](const auto& a, const auto& b) { return a.isEqualTo(b); };

}  // namespace kvs::standin
