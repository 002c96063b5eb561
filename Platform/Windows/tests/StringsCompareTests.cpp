// Comparison and case mapping: case-insensitive equality, the ordinal tie-break, null texts and
// in-place casing.
#include <Windows/CharCase.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::ToUtf8;

TEST(StringsCompare, ComparisonTable) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int noCase;    // lstrcmpiW, _wcsicmp
    int withCase;  // lstrcmpW
  };
  const Case cases[] = {
      {u"abc", u"abc", 0, 0},
      {u"ABC", u"abc", 0, -1},  // equal ignoring case; the ordinal tie-break puts upper case first
      {u"abc", u"ABC", 0, 1},
      {u"Йцукен", u"йЦУКЕН", 0, -1},
      {u"Straße", u"STRASSE", 0, 1},  // full case folding
      {u"abc", u"abd", -1, -1},
      {u"abd", u"ABC", 1, 1},
      {u"ab", u"abc", -1, -1},
      {u"\xFF5E", u"\U0001F600", -1, -1},  // code point order, not UTF-16 unit order
      {u"A", u"[", 1, 1},                    // folded first: "a" sorts after "[", though "A" is before it
      {u"aK", u"Ak", 0, 1},                  // the first unit that differs breaks the tie
      {u"ab\u00E9", u"AC", -1, -1},           // decided before the first unit outside ASCII
      {u"abc\u00E9", u"ABC", 1, 1},
      {u"K", u"\u212A", 0, -1},               // the Kelvin sign folds to "k"
      {u"ss", u"\u00DF", 0, -1},              // sharp s folds to "ss"
      {nullptr, u"", 0, 0},
      {nullptr, nullptr, 0, 0},
      {nullptr, u"a", -1, -1},
      {u"a", nullptr, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.a ? c.a : u"(null)") + " / " + ToUtf8(c.b ? c.b : u"(null)"));
    EXPECT_EQ(lstrcmpiW(c.a, c.b), c.noCase);
    EXPECT_EQ(_wcsicmp(c.a, c.b), c.noCase);
    EXPECT_EQ(lstrcmpW(c.a, c.b), c.withCase);
  }
}

TEST(StringsCompare, BoundedAndNarrowComparisons) {
  EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 3), 0);
  EXPECT_EQ(_wcsnicmp(u"ABCx", u"abcy", 4), -1);
  const WCHAR unterminated[2] = {u'A', u'B'};  // the count alone bounds the read
  EXPECT_EQ(_wcsnicmp(unterminated, u"ab", 2), 0);
  EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
  EXPECT_EQ(_stricmp("\xC6\xF3\xEA", "\xE6\xD3\xCA"), 0);  // "Жук" / "жУК" in the ANSI code page
  EXPECT_EQ(_stricmp("a", nullptr), 1);
  EXPECT_EQ(kvs::standin::CompareNoCase(u"LAYER0", u"layer0"), 0);
  EXPECT_EQ(lstrlenW(u"Жук"), 3);
  EXPECT_EQ(lstrlenW(nullptr), 0);
}

TEST(StringsCompare, CaseMapping) {
  std::u16string text = u"abc Жук ß \U0001F600 ǆ";
  EXPECT_EQ(ToUtf8(CharUpperW(text.data())), "ABC ЖУК ß \xF0\x9F\x98\x80 Ǆ");  // one unit per unit
  EXPECT_EQ(ToUtf8(CharLowerW(text.data())), "abc жук ß \xF0\x9F\x98\x80 ǆ");
  // A "pointer" below 0x10000 carries one character.
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(UINT_PTR(u'ж')))), UINT_PTR(u'Ж'));
  EXPECT_EQ(ToUtf8(kvs::standin::ToUpper(u"straße жук")), "STRASSE ЖУК");  // full mapping
  EXPECT_EQ(ToUtf8(kvs::standin::ToLower(u"İSTANBUL ЖУК")), "i̇stanbul жук");
  EXPECT_EQ(kvs::standin::ToUpper(u""), u"");
}

TEST(StringsCompare, UpperCaseTest) {
  for (WCHAR ch : std::u16string(u"AZЖЁÀ")) EXPECT_TRUE(IsCharUpperW(ch)) << int(ch);
  for (WCHAR ch : std::u16string(u"azжё1 _ǅ\xD83D")) EXPECT_FALSE(IsCharUpperW(ch)) << int(ch);
}

}  // namespace KVS_UNITY_ID
}  // namespace
