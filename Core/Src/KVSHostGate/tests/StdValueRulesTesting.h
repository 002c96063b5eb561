// Test support for the standard property getters: a row's registered getter by key and name, the value
// it reads shown as a typed text, and the value-name lists a test fills.
#pragma once

#include "EntCvt/CEntCvt.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyMaps.h"

#include <KvTyp/KvTypValues.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <charconv>
#include <initializer_list>
#include <string>

namespace kvs::testing::stdrules {

// The getter of the row "name" (with its suffix) under key, as registered at attach; null when none.
inline StdPropertyGetter FindRowGetter(const GUID& key, const std::u16string& name) {
  const StdPropertyTable& table = gPropertyState.stdMaps.table;
  for (int i = 0; i < table.GetSize(); ++i) {
    const StdPropertyRecord& row = table[i];
    if (!(row.key == key)) continue;
    std::u16string full(row.name);
    if (row.suffix) full += row.suffix;
    if (full == name) return row.getter;
  }
  return nullptr;
}

// The value shown as its kind and text: "d:2.5", "i:7", "b:1", "s:text", "empty".
inline std::string ShownValue(const KVSVariant& value) {
  switch (value.GetType()) {
    case KVSVariant::kKvsReal: {
      char text[40];
      const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value)).ptr;
      return "d:" + std::string(text, end);
    }
    case KVSVariant::kKvsInt:
      return "i:" + std::to_string(static_cast<std::int32_t>(value));
    case KVSVariant::kKvsBool:
      return static_cast<bool>(value) ? "b:1" : "b:0";
    case KVSVariant::kKvsString:
      return "s:" + kvs::standin::ToUtf8(static_cast<const WCHAR*>(value));
    case KVSVariant::kKvsEmpty:
      return "empty";
    default:
      return "type " + std::to_string(value.GetType());
  }
}

// The value the row's getter reads from the entity, shown; "no row" when the key has no such row.
inline std::string ReadRow(const GUID& key, const std::u16string& name, const AcDbEntity* entity) {
  const StdPropertyGetter getter = FindRowGetter(key, name);
  if (!getter) return "no row";
  KVSVariant value;
  getter(entity, value);
  return ShownValue(value);
}

// The shown colour word of a colour index.
inline std::string ColorWordOf(int index) {
  return "i:" + std::to_string(static_cast<std::int32_t>(CEntCvt::ColorFromIndex(static_cast<Adesk::UInt16>(index))));
}

inline void FillNames(StdPropertyNameList& list, std::initializer_list<const char16_t*> texts) {
  list.RemoveAll();
  for (const char16_t* text : texts) list.Add(KvsStringW(text));
}

// One expected row value.
struct RowValue {
  const char16_t* row;
  std::string shown;
};

// Checks each row of the key against the entity.
inline void ExpectRows(const GUID& key, const AcDbEntity* entity, std::initializer_list<RowValue> rows) {
  for (const RowValue& row : rows)
    EXPECT_EQ(ReadRow(key, row.row, entity), row.shown) << kvs::standin::ToUtf8(row.row);
}

}  // namespace kvs::testing::stdrules
