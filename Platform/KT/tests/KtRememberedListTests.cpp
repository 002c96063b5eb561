// Remembered lists: most recent first, no duplicates, at most ten, kept as one settings value; the
// stored text read back however it was damaged.
#include <KT/KT.h>
#include <KT/Testing/KtTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/KtRememberedList.h"

namespace {
namespace KVS_UNITY_ID {

std::string Utf8(const KvsStringW& s) { return kvs::standin::ToUtf8({s.GetString(), std::size_t(s.GetLength())}); }

// Reads the list through the public call and converts it to UTF-8, so entries compare with plain
// literals and print legibly on failure.
std::vector<std::string> List(const char16_t* section, const char16_t* key) {
  std::vector<std::string> texts;
  for (const KvsStringW& entry : KtGetProfileList(section, key)) texts.push_back(Utf8(entry));
  return texts;
}

TEST(KtRememberedList, AnAddPutsTheValueFirstDropsItsDuplicateAndKeepsTen) {
  // After a, b, c the list is c, b, a; adding a again moves it to the front, giving a, c, b
  // instead of a fourth entry.
  for (const char16_t* value : {u"a", u"b", u"c", u"a"}) EXPECT_TRUE(KtAddProfileListValue(u"S", u"K", value, 1, 10));
  EXPECT_THAT(List(u"s", u"k"), testing::ElementsAre("a", "c", "b")) << "names ignore case, as for values";
  // The whole list is written as one value with | between entries, newest first.
  EXPECT_EQ(kvs::testing::journal("kt.services").lines().back(), "write S|K|a|c|b");

  // Twelve adds with a limit of ten push out the two oldest, 0 and 1.
  for (int i = 0; i < 12; ++i) KtAddProfileListValue(u"S", u"Many", kvs::standin::FromUtf8(std::to_string(i)).c_str(), 1, 10);
  EXPECT_THAT(List(u"S", u"Many"), testing::ElementsAre("11", "10", "9", "8", "7", "6", "5", "4", "3", "2"));

  // Other limits and the back end: the value added always stays.
  const struct {
    std::int32_t first, max;
    // Each case adds x to a, c, b. With first = 1 and max = 2, x leads and c and b drop off. With
    // first = 0, x goes to the back and the cut falls on the front, so a is lost. A max of 0 or 99
    // cuts nothing here.
    std::vector<std::string> expected;
  } cases[] = {{1, 2, {"x", "a"}}, {0, 3, {"c", "b", "x"}}, {1, 0, {"x", "a", "c", "b"}}, {1, 99, {"x", "a", "c", "b"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.max));
    // Seeded afresh each time, so no case sees the list left by the one before.
    kvs::testing::kt::seedSetting(u"S", u"Limit", u"a|c|b");
    EXPECT_TRUE(KtAddProfileListValue(u"S", u"Limit", u"x", c.first, c.max));
    EXPECT_EQ(List(u"S", u"Limit"), c.expected);
  }
}

TEST(KtRememberedList, ValuesOfAnyTextRoundTripAndUnfitOnesAreRefused) {
  const std::u16string odd = u"  \"host\\inst\" | 50%'s ";
  EXPECT_TRUE(KtAddProfileListValue(u"S", u"K", odd.c_str(), 1, 10));
  EXPECT_TRUE(KtAddProfileListValue(u"S", u"K", u"Сервер 1", 1, 10));
  EXPECT_THAT(List(u"S", u"K"), testing::ElementsAre("Сервер 1", kvs::standin::ToUtf8(odd)));
  // The separator and the percent sign must be escaped too, or a value holding them would split or
  // decode wrongly: | becomes %7C and 50% becomes 50%25. Backslashes and Cyrillic letters are
  // stored as they are.
  EXPECT_EQ(Utf8(KtGetProfileString(u"S", u"K", u"")), "Сервер%201|%20%20%22host\\inst%22%20%7C%2050%25%27s%20")
      << "what the profile file would trim or unquote is escaped";

  // Cleared after the successful adds, so the empty journal checked below proves that the refused
  // ones wrote nothing.
  kvs::testing::journal("kt.services").clear();
  for (const char16_t* bad : {static_cast<const char16_t*>(nullptr), u"", u"two\r\nlines", u"tab\there"})
    EXPECT_FALSE(KtAddProfileListValue(u"S", u"K", bad, 1, 10));
  EXPECT_FALSE(KtAddProfileListValue(nullptr, u"K", u"v", 1, 10));
  EXPECT_FALSE(KtAddProfileListValue(u"S", u"a=b", u"v", 1, 10)) << "a key the file cannot hold";
  EXPECT_TRUE(kvs::testing::journal("kt.services").empty());
  EXPECT_TRUE(KtGetProfileList(u"S", nullptr).empty());

  // One store: a plain value is a list of one entry, and a list is a value.
  EXPECT_TRUE(KtWriteProfileString(u"S", u"Plain", u"srv a"));
  // The space was stored unescaped here, and reading accepts it as it stands.
  EXPECT_THAT(List(u"S", u"Plain"), testing::ElementsAre("srv a"));
}

TEST(KtRememberedList, DamagedStoredTextReadsAsAtMostTenCleanEntries) {
  using kvs::standin::kt::DecodeList;
  using kvs::standin::kt::EncodeList;
  // The sample mixes escaped characters, separators and non-ASCII letters, so cuts and flips land
  // in each kind.
  const std::u16string sample =
      EncodeList({KvsStringW(u"a b"), KvsStringW(u"x|y"), KvsStringW(u"%"), KvsStringW(u"Сервер")});
  // Damage may change or lose entries; what must hold is that at most ten come back, none empty
  // and none with a character below 0x20.
  const auto check = [](const std::u16string& text) {
    const std::vector<KvsStringW> entries = DecodeList(KvsStringW(text.c_str(), static_cast<int>(text.size())));
    EXPECT_LE(entries.size(), KT_LIST_MAX_ENTRIES);
    for (const KvsStringW& entry : entries) {
      EXPECT_FALSE(entry.IsEmpty());
      for (int i = 0; i < entry.GetLength(); ++i) EXPECT_GE(entry.GetAt(i), 0x20) << kvs::standin::ToUtf8(text);
    }
  };
  // Includes the empty and the whole text, and cuts that fall inside an escape.
  for (std::size_t length = 0; length <= sample.size(); ++length) check(sample.substr(0, length));
  // The flips can break or create syntax: 0x0001 turns % into $, and 0x0020 turns the digit 2 into
  // the control character 0x12.
  for (std::size_t at = 0; at < sample.size(); ++at)
    for (char16_t flip : {0x0001, 0x0020, 0x0080, 0x00FF, 0xFF00}) {
      std::u16string damaged = sample;
      damaged[at] = static_cast<char16_t>(damaged[at] ^ flip);
      check(damaged);
    }
  // Of seven pieces, %00, %0a and the empty one are dropped. The malformed escapes %zz and %4
  // still count as entries beside a and b, making four.
  EXPECT_EQ(DecodeList(KvsStringW(u"a|%00|%0a|b||%zz|%4")).size(), 4u) << "control characters and empty entries";
  EXPECT_EQ(DecodeList(KvsStringW(u"1|2|3|4|5|6|7|8|9|10|11|12")).size(), 10u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
