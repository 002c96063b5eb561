// Name helpers shared by the symbol tables and dictionaries.
#include "tables/HostNames.h"

#include <Windows/Strings.h>

namespace kvs::standin::host {

namespace {

char16_t Fold(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool Ascii(std::u16string_view text) {
  for (char16_t c : text)
    if (c > 0x7F) return false;
  return true;
}

}  // namespace

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (!Ascii(a) || !Ascii(b)) return kvs::standin::CompareNoCase(a, b) == 0;
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

std::u16string_view View(const ACHAR* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

std::string Utf8(std::u16string_view text) { return kvs::standin::ToUtf8(text); }

Acad::ErrorStatus InjectedStatus(std::int64_t value) {
  return value == 0 ? Acad::eInvalidInput : static_cast<Acad::ErrorStatus>(value);
}

}  // namespace kvs::standin::host
