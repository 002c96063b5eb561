// The lookups of the standard property value-name lists and maps.
#include "PropManager2/StdListLookup.h"

KvsStringW StdListText(const StdPropertyNameList& list, std::int64_t index) {
  if (index < 0 || index >= list.GetSize()) return KvsStringW();
  return list[index];
}

KvsStringW StdCodeText(const StdPropertyCodeTextMap& map, std::uint16_t key) {
  const KvsStringW* text = map.PLookup(key);
  return text ? *text : KvsStringW();
}
