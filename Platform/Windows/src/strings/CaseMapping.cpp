// Text comparison and case mapping through ICU: lstrcmp(i)W, the CRT's case-insensitive comparisons,
// CharUpperW/CharLowerW and the whole-text mappings.
#include <Windows/CharCase.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "strings/CodePages.h"

namespace kvs::standin {
namespace {

constexpr uint32_t kFoldOptions = U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER;

int sign(int32_t value) {
  return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int32_t icuLength(std::u16string_view text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()))
    kvs::testing::misuse("text of " + std::to_string(text.size()) + " units is too long for case mapping");
  return static_cast<int32_t>(text.size());
}

// ICU refuses null pointers even for empty texts.
const UChar* data(std::u16string_view text) {
  return text.empty() ? u"" : text.data();
}

// A null text is an empty text.
std::u16string_view view(const WCHAR* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// The text up to its terminator or count units, whichever comes first; never reads past either.
std::u16string_view boundedView(const WCHAR* text, std::size_t count) {
  if (!text) return {};
  std::size_t length = 0;
  while (length < count && text[length] != 0) ++length;
  return {text, length};
}

int compareOrdinal(std::u16string_view a, std::u16string_view b) {
  return sign(u_strCompare(data(a), icuLength(a), data(b), icuLength(b), true));
}

char16_t foldAscii(char16_t unit) { return unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit; }

// The comparison of two texts decided by their ASCII units alone, as ICU would answer it: case folding
// changes only A-Z there, so the first position whose folded units differ decides, else the shorter
// text is less; on a tie the ordinal comparison decides when asked. Whatever comes after the deciding
// position does not matter. Nothing is answered when a unit outside ASCII comes first: folding may map
// such a unit onto ASCII or onto several units (the Kelvin sign, sharp s).
std::optional<int> compareAscii(std::u16string_view a, std::u16string_view b, bool ordinalTieBreak) {
  const std::size_t common = std::min(a.size(), b.size());
  int ordinal = 0;
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t x = a[i];
    const char16_t y = b[i];
    if ((x | y) >= 0x80) return std::nullopt;
    if (x == y) continue;
    const char16_t foldedX = foldAscii(x);
    const char16_t foldedY = foldAscii(y);
    if (foldedX != foldedY) return foldedX < foldedY ? -1 : 1;
    if (ordinal == 0) ordinal = x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return ordinalTieBreak ? ordinal : 0;
}

// Maps each unit alone, so the length never changes; surrogates stay as they are.
template <class Map>
LPWSTR mapUnits(LPWSTR text, Map map) {
  // A pointer below 0x10000 carries one character in its low word, not an address.
  auto address = reinterpret_cast<UINT_PTR>(text);
  if ((address >> 16) == 0)
    return reinterpret_cast<LPWSTR>(static_cast<UINT_PTR>(map(static_cast<char16_t>(address))));
  for (WCHAR* unit = text; *unit != 0; ++unit) *unit = map(*unit);
  return text;
}

char16_t mapUnit(char16_t unit, UChar32 (*map)(UChar32)) {
  if (U16_IS_SURROGATE(unit)) return unit;
  UChar32 mapped = map(unit);
  return mapped <= 0xFFFF ? static_cast<char16_t>(mapped) : unit;
}

using CaseMapper = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

std::u16string mapText(std::u16string_view text, CaseMapper map) {
  if (text.empty()) return {};
  const int32_t length = icuLength(text);
  UErrorCode status = U_ZERO_ERROR;
  int32_t needed = map(nullptr, 0, text.data(), length, "", &status);
  std::u16string out(static_cast<std::size_t>(needed), u'\0');
  status = U_ZERO_ERROR;
  map(out.data(), needed, text.data(), length, "", &status);
  if (U_FAILURE(status)) return std::u16string(text);
  return out;
}

// The case-insensitive comparison through ICU (full case folding, code point order).
int compareFolded(std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t result = u_strCaseCompare(data(a), icuLength(a), data(b), icuLength(b), kFoldOptions, &status);
  if (U_FAILURE(status)) return compareOrdinal(a, b);
  return sign(result);
}

}  // namespace

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  if (const std::optional<int> answer = compareAscii(a, b, false)) return *answer;
  return compareFolded(a, b);
}

std::u16string ToUpper(std::u16string_view text) {
  return mapText(text, u_strToUpper);
}
std::u16string ToLower(std::u16string_view text) {
  return mapText(text, u_strToLower);
}

}  // namespace kvs::standin

using kvs::standin::boundedView;
using kvs::standin::CompareNoCase;
using kvs::standin::view;

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  return CompareNoCase(view(a), view(b));
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  if (const std::optional<int> answer = kvs::standin::compareAscii(view(a), view(b), true)) return *answer;
  int folded = kvs::standin::compareFolded(view(a), view(b));
  if (folded != 0) return folded;
  return kvs::standin::compareOrdinal(view(a), view(b));
}

int lstrlenW(LPCWSTR text) {
  return static_cast<int>(view(text).size());
}

int _wcsicmp(const WCHAR* a, const WCHAR* b) {
  return CompareNoCase(view(a), view(b));
}

int _wcsnicmp(const WCHAR* a, const WCHAR* b, std::size_t count) {
  return CompareNoCase(boundedView(a, count), boundedView(b, count));
}

// Narrow texts are in the ANSI code page: decoded, then compared like wide ones.
int _stricmp(const char* a, const char* b) {
  std::u16string wideA;
  std::u16string wideB;
  kvs::standin::DecodeText(CP_ACP, a ? std::string_view(a) : std::string_view(), wideA);
  kvs::standin::DecodeText(CP_ACP, b ? std::string_view(b) : std::string_view(), wideB);
  return CompareNoCase(wideA, wideB);
}

LPWSTR CharUpperW(LPWSTR text) {
  return kvs::standin::mapUnits(text, [](char16_t unit) { return kvs::standin::mapUnit(unit, u_toupper); });
}

LPWSTR CharLowerW(LPWSTR text) {
  return kvs::standin::mapUnits(text, [](char16_t unit) { return kvs::standin::mapUnit(unit, u_tolower); });
}

BOOL IsCharUpperW(WCHAR ch) {
  return !U16_IS_SURROGATE(ch) && u_isupper(ch) ? TRUE : FALSE;
}
