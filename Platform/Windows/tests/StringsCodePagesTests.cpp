// Code-page conversion: the Windows length rules, the supported code pages, substitution and the
// settable ANSI code page.
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::FromUtf8;
using kvs::standin::ToUtf8;

// "1234 йцукен" in Windows-1251.
constexpr const char* kCyrillic1251 = "1234 \xE9\xF6\xF3\xEA\xE5\xED";
// Checks conversion between code pages and UTF-16, first by round trips and then at the edges:
// lengths, refused calls, characters without an equivalent, and malformed input. Two helpers wrap
// the Windows calls for text of known length, while the length tests call them directly. The ANSI
// code page is shared state that CP_ACP follows, so the test that changes it also restores it
// through resetAll. This constant and the byte string above are the same text in both forms.
constexpr const char16_t* kCyrillic = u"1234 йцукен";

// The length is passed explicitly, so no terminator is counted and the result is exactly the
// converted text. A refused call returns 0 and gives an empty string. The output must fit in 64
// units.
std::u16string toWide(UINT codePage, const std::string& text) {
  WCHAR buffer[64] = {};
  int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), buffer, 64);
  return std::u16string(buffer, static_cast<std::size_t>(length));
}

std::string toNarrow(UINT codePage, const std::u16string& text) {
  char buffer[64] = {};
  int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), buffer, 64,
                                   nullptr, nullptr);
  return std::string(buffer, static_cast<std::size_t>(length));
}

TEST(StringsCodePages, RoundTripInEachCodePage) {
  struct Case {
    UINT codePage;
    std::string narrow;
    std::u16string wide;
  };
  // The same character sits at different bytes: the euro sign is 88 in code page 1251 and 80 in
  // 1252. U+1F600 takes four bytes in UTF-8 and a surrogate pair in UTF-16, so it checks that
  // pairs are joined and split correctly.
  const Case cases[] = {
      {CP_ACP, kCyrillic1251, kCyrillic},
      {1251, "\xA8\xB8\x88", u"Ёё€"},
      {CP_UTF8, "\xD0\x96\xD1\x91 \xE2\x82\xAC \xF0\x9F\x98\x80", u"Жё € \U0001F600"},
      {CP_OEMCP, "\x86\xA0", u"Жа"},
      {866, "\x80", u"А"},
      {1250, "\x8A", u"Š"},
      {1252, "\xE9\x80", u"é€"},
      {1253, "\xC1", u"Α"},
      {20127, "Az~", u"Az~"},
      {28591, "\xFF\xE9", u"ÿé"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    // Both sides are turned into UTF-8 so that a failure prints readable text.
    EXPECT_EQ(ToUtf8(toWide(c.codePage, c.narrow)), ToUtf8(c.wide));
    EXPECT_EQ(toNarrow(c.codePage, c.wide), c.narrow);
  }
}

TEST(StringsCodePages, WindowsLengthRules) {
  // -1: up to and including the terminator, which is converted and counted.
  WCHAR wide[32];
  // Four digits, a space, six letters and the terminator make 12.
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, kCyrillic1251, -1, wide, 32), 12);
  EXPECT_EQ(std::u16string(wide), kCyrillic);
  char narrow[32];
  ASSERT_EQ(WideCharToMultiByte(CP_ACP, 0, kCyrillic, -1, narrow, 32, nullptr, nullptr), 12);
  EXPECT_STREQ(narrow, kCyrillic1251);

  // An explicit length converts exactly that much and adds no terminator.
  WCHAR sentinel[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(1251, 0, "abc", 3, sentinel, 4), 3);
  EXPECT_EQ(sentinel[3], u'x');

  // Size 0 asks for the length; a too-small output fails and stays untouched.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xD0\x96z", -1, nullptr, 0), 3);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Жz", -1, nullptr, 0, nullptr, nullptr), 4);
  WCHAR small[2] = {u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, small, 2), 0);
  EXPECT_EQ(small[0], u'x');
  char smallNarrow[3] = {'x', 'x', 'x'};
  // Ж needs two bytes and only one is offered. The array itself is larger, so a stray write would
  // land in it and be seen.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"Ж", 1, smallNarrow, 1, nullptr, nullptr), 0);
  EXPECT_EQ(smallNarrow[0], 'x');
}

TEST(StringsCodePages, RefusedCalls) {
  WCHAR wide[8];
  char narrow[8];
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", -1, wide, 8), 0);
  EXPECT_EQ(WideCharToMultiByte(12345, 0, u"a", -1, narrow, 8, nullptr, nullptr), 0);
  // A length of 0 and a negative length other than -1 are refused, as is a null input whatever its
  // length.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "a", -2, wide, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, -1, wide, 8), 0);
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, nullptr, 3, narrow, 8, nullptr, nullptr), 0);
  // Invalid UTF-8 fails only when asked to; otherwise it becomes U+FFFD.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFF", 2, wide, 8), 0);
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xFF", 2, wide, 8), 2);
  EXPECT_EQ(wide[1], u'\xFFFD');
}

TEST(StringsCodePages, UnconvertibleCharactersTakeTheDefault) {
  struct Case {
    UINT codePage;
    const char16_t* wide;
    const char* defaultChar;
    std::string narrow;
    BOOL used;
  };
  // The literal with C6 is split because the b after it would be read as a further hex digit. In
  // UTF-8 an unpaired surrogate becomes U+FFFD, which is not the default character, so the flag
  // stays FALSE.
  const Case cases[] = {
      {1251, u"aëb", nullptr, "a?b", TRUE},
      {1251, u"aëb", "#", "a#b", TRUE},
      {1251, u"aЖb", "#",
       "a\xC6"
       "b",
       FALSE},
      {20127, u"é", nullptr, "?", TRUE},
      {1251, u"a\xD800", nullptr, "a?", TRUE},  // an unpaired surrogate
      {CP_UTF8, u"a\xD800", nullptr, "a\xEF\xBF\xBD", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.wide));
    char narrow[16] = {};
    // Starts as neither TRUE nor FALSE, so the comparison fails if the call leaves the flag
    // unwritten.
    BOOL used = -1;
    int length = WideCharToMultiByte(c.codePage, 0, c.wide, -1, narrow, 16, c.defaultChar, &used);
    EXPECT_EQ(std::string(narrow), c.narrow);
    // The input length -1 includes the terminator, hence the one extra byte.
    EXPECT_EQ(length, static_cast<int>(c.narrow.size()) + 1);
    EXPECT_EQ(used, c.used);
  }
}

TEST(StringsCodePages, AnsiCodePageIsSettableAndReset) {
  EXPECT_EQ(kvs::standin::AnsiCodePage(), 1251u);
  kvs::standin::SetAnsiCodePage(1252);
  // Byte E9 is é in 1252 and й in 1251, so the same byte shows which page is in force before and
  // after the reset.
  EXPECT_EQ(ToUtf8(toWide(CP_ACP, "\xE9")), "é");
  // The decimal point is changed as well, to show that one resetAll restores both settings.
  kvs::standin::SetDecimalPoint(u',');
  kvs::testing::resetAll();
  EXPECT_EQ(kvs::standin::AnsiCodePage(), 1251u);
  EXPECT_EQ(kvs::standin::DecimalPoint(), u'.');
  EXPECT_EQ(ToUtf8(toWide(CP_ACP, "\xE9")), "й");

  EXPECT_THROW(kvs::standin::SetAnsiCodePage(12345), kvs::testing::StandInMisuse);
  kvs::testing::acknowledgeMisuse();
}

TEST(StringsCodePages, Utf8AtTheEdges) {
  EXPECT_EQ(ToUtf8(u"Жук \U0001F600"), "\xD0\x96\xD1\x83\xD0\xBA \xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8("\xD0\x96\xD1\x83\xD0\xBA \xF0\x9F\x98\x80"), u"Жук \U0001F600");
  // A low surrogate without a high one becomes U+FFFD, three bytes in UTF-8, and the z after it
  // survives. The byte C0 never occurs in valid UTF-8 and is replaced in the same way.
  EXPECT_EQ(ToUtf8(u"a\xDC00z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(FromUtf8("a\xC0z"), u"a\xFFFDz");
  EXPECT_EQ(FromUtf8(""), u"");
}

}  // namespace KVS_UNITY_ID
}  // namespace
