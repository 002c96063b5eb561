// The arrow name table and its lookups.
#include "KVSHostGate/KvArrowTypes.h"

#include "Styles/StyleTables.h"

#include <Windows/Strings.h>

namespace {

// Translates between arrow block names and kind numbers, the position in the table being the kind,
// so moving an entry renumbers the kinds after it. Several slots share the empty name, so the way
// back is not exact: kind 6 gives the empty name, which looks up as kind 1.
constexpr const WCHAR* kArrowNames[kKvArrowKindCount] = {
    u"_NONE",      u"",          u"_DOTSMALL",    u"_OBLIQUE",  u"_DATUMFILLED", u"_OPEN30",
    u"",           u"",          u"_OPEN90",      u"",          u"_CLOSEDBLANK", u"_DATUMBLANK",
    u"_SMALL",     u"",          u"_DOT",         u"_ORIGIN",   u"_ORIGIN2",     u"_OPEN",
    u"_CLOSED",    u"_DOTBLANK", u"_BOXFILLED",   u"_BOXBLANK", u"_INTEGRAL",    u"_ARCHTICK",
};

}  // namespace

std::int32_t KvGetArrowTypeByName(const WCHAR* name) {
  const WCHAR* text = name ? name : u"";
  for (std::int32_t kind = 0; kind < kKvArrowKindCount; ++kind)
    if (_wcsicmp(kArrowNames[kind], text) == 0) return kind;
  // Neither name is in the table; both are aliases of kind 1, whose own entry is empty.
  if (_wcsicmp(text, u"_KvsArrow") == 0 || _wcsicmp(text, u"_ClosedFilled") == 0) return 1;
  return -1;
}

std::int32_t KvGetArrowTypeByBlockId(const AcDbObjectId& blockId) {
  // An unopenable or unnamed record reads as the empty name, whose kind is 1.
  const KvsStringW name = kvs::gate::SymbolRecordName(blockId);
  return KvGetArrowTypeByName(name.GetString());
}

KvsStringW KvGetArrowName(std::int32_t kind) {
  // The -1 of a failed lookup also lands here and gives the empty name.
  if (kind < 0 || kind >= kKvArrowKindCount) kind = 1;
  return KvsStringW(kArrowNames[kind]);
}
