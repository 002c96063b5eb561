// KT settings by section and key: an in-memory store in tests, a profile file in programs.
#include "settings/KtSettings.h"

#include "module/KtReset.h"
#include "strings/KtText.h"

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace kvs::standin::kt {

namespace {

// Null turns into empty text here, so a lookup with a null name searches for an empty one instead
// of building a string from null.
std::u16string OrEmpty(const WCHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// Whether a name or value can be stored as one line of the profile file: no control characters (a line
// break would start a section or key of its own), no '=' in a key, no brackets in a section.
bool Storable(const std::u16string& text, std::u16string_view forbidden) {
  return std::none_of(text.begin(), text.end(),
                      [&](char16_t unit) { return unit < 0x20 || forbidden.find(unit) != forbidden.npos; });
}

}  // namespace

KtSettings& KtSettings::Instance() {
  static KtSettings settings;
  return settings;
}

// The section decides, and the key only breaks a tie, with letter case ignored in both. Names that
// differ only in case are therefore one entry: a second write replaces the value, while the map
// keeps the spelling stored first.
bool KtSettings::NameLess::operator()(const Name& a, const Name& b) const {
  if (int order = CompareNoCase(a.first, b.first)) return order < 0;
  return CompareNoCase(a.second, b.second) < 0;
}

std::u16string KtSettings::FilePath() { return FromUtf8((ProgramPath().parent_path() / "KvSettings.ini").string()); }

// No entry and an entry with empty text are different answers: only the first makes the getters
// fall back to the caller's default.
std::optional<std::u16string> KtSettings::Find(const WCHAR* section, const WCHAR* key) const {
  auto it = m_values.find(Name{OrEmpty(section), OrEmpty(key)});
  if (it == m_values.end()) return std::nullopt;
  return it->second;
}

std::int32_t KtSettings::GetInt(const WCHAR* section, const WCHAR* key, std::int32_t defaultValue) {
  EnsureReset();
  // The profile call returns an unsigned number, and the cast turns it back into the signed one,
  // so -1 survives.
  if (!kvs::testing::active())
    return static_cast<std::int32_t>(GetPrivateProfileIntW(section, key, defaultValue, FilePath().c_str()));
  std::optional<std::u16string> value = Find(section, key);
  if (!value) return defaultValue;
  // Stored text without a leading number also gives the default: "42px" reads as 42, "px42" as
  // defaultValue.
  return ParseLeadingInt(value->data(), value->size()).value_or(defaultValue);
}

KvsStringW KtSettings::GetString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue) {
  EnsureReset();
  if (kvs::testing::active()) {
    std::optional<std::u16string> value = Find(section, key);
    return value ? KvsStringW(value->c_str(), static_cast<int>(value->size())) : KvsStringW(defaultValue);
  }
  const std::u16string file = FilePath();
  std::vector<WCHAR> buffer(256);
  for (;;) {
    DWORD size = static_cast<DWORD>(buffer.size());
    DWORD copied = GetPrivateProfileStringW(section, key, defaultValue, buffer.data(), size, file.c_str());
    // A cut value fills the buffer up to its terminator, so copied is then size - 1. A value of
    // 300 units returns 255 from the first buffer, 255 + 1 < 256 fails, and the next try has 1024
    // units. A value of exactly 255 units costs one extra round. Growth ends at 0x100000 units,
    // where the text is taken as it came.
    if (copied + 1 < size || buffer.size() >= 0x100000) return KvsStringW(buffer.data(), static_cast<int>(copied));
    buffer.resize(buffer.size() * 4);
  }
}

BOOL KtSettings::Write(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
  EnsureReset();
  // A null value is stored as empty text; handed on as null, it would make the profile call delete
  // the key.
  const std::u16string text = OrEmpty(value);
  // This must come before the Storable calls, whose string parameter cannot be built from null.
  if (!section || !key) return FALSE;
  if (!Storable(section, u"[]") || !Storable(key, u"=") || !Storable(text, u"")) return FALSE;
  if (!kvs::testing::active()) return WritePrivateProfileStringW(section, key, text.c_str(), FilePath().c_str());
  m_values[Name{section, key}] = text;
  // The journal entry follows the store, so a refused write leaves no entry.
  kvs::testing::record("kt.services", "write",
                       kvs::testing::text(section) + "|" + kvs::testing::text(key) + "|" + kvs::testing::text(text));
  return TRUE;
}

// Seeding skips Write's Storable check and its journal entry, so a test can plant text that Write
// would refuse. The getters read it only while testing is active.
void KtSettings::Seed(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
  EnsureReset();
  m_values[Name{section, key}] = value;
}

}  // namespace kvs::standin::kt

std::int32_t KtGetProfileInt(const WCHAR* section, const WCHAR* key, std::int32_t defaultValue) {
  return kvs::standin::kt::KtSettings::Instance().GetInt(section, key, defaultValue);
}

KvsStringW KtGetProfileString(const WCHAR* section, const WCHAR* key, const WCHAR* defaultValue) {
  return kvs::standin::kt::KtSettings::Instance().GetString(section, key, defaultValue);
}

BOOL KtWriteProfileInt(const WCHAR* section, const WCHAR* key, std::int32_t value) {
  // The digits and the minus sign are ASCII, so widening them one by one is exact.
  const std::string digits = std::to_string(value);
  return KtWriteProfileString(section, key, std::u16string(digits.begin(), digits.end()).c_str());
}

BOOL KtWriteProfileString(const WCHAR* section, const WCHAR* key, const WCHAR* value) {
  return kvs::standin::kt::KtSettings::Instance().Write(section, key, value);
}

namespace kvs::testing::kt {

void seedSetting(const std::u16string& section, const std::u16string& key, const std::u16string& value) {
  kvs::standin::kt::KtSettings::Instance().Seed(section, key, value);
}

}  // namespace kvs::testing::kt
