// The settings store behind KtGetProfile*/KtWriteProfile*: in memory under the test main, in
// "KvSettings.ini" beside the program otherwise.
#pragma once

#include <KT/KT.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace kvs::standin::kt {

class KtSettings {
 public:
  static KtSettings& Instance();

  std::int32_t GetInt(const WCHAR* section, const WCHAR* key, std::int32_t defaultValue);
  KvsStringW GetString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue);
  BOOL Write(const WCHAR* section, const WCHAR* key, const WCHAR* value);

  // Test control: seeds one value; Clear empties the store (the KT reset).
  void Seed(const std::u16string& section, const std::u16string& key, const std::u16string& value);
  void Clear() { m_values.clear(); }

 private:
  using Name = std::pair<std::u16string, std::u16string>;  // section, key
  struct NameLess {
    bool operator()(const Name& a, const Name& b) const;
  };
  std::optional<std::u16string> Find(const WCHAR* section, const WCHAR* key) const;
  static std::u16string FilePath();

  std::map<Name, std::u16string, NameLess> m_values;  // tests only
};

}  // namespace kvs::standin::kt
