// KT settings in tests: seeded per test, written to memory and journaled, names ignoring case.
#include <KT/KT.h>
#include <KT/Testing/KtTesting.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

// Checks that KT settings are looked up without regard to case, that reads fall back to the
// caller's default, and that writes reach both the store and the "kt.services" journal. Values are
// kept as text, and an integer read parses that text. The tests share one store, which resetAll
// empties.
std::string Utf8(const KvsStringW& s) { return kvs::standin::ToUtf8({s.GetString(), std::size_t(s.GetLength())}); }

TEST(KtSettings, SeededValuesAnswerIgnoringCase) {
  kvs::testing::kt::seedSetting(u"Main", u"Count", u"12abc");
  kvs::testing::kt::seedSetting(u"Main", u"Name", u"Plan 1");
  kvs::testing::kt::seedSetting(u"Main", u"Word", u"abc");
  kvs::testing::kt::seedSetting(u"Main", u"Negative", u"-3");
  // An integer read takes the leading number, so "12abc" gives 12, while text without one, like
  // "Plan 1", gives the default 5. A null key gives the default too.
  const struct {
    const char16_t* section;
    const char16_t* key;
    std::int32_t asInt;
    const char* asString;
  } cases[] = {
      {u"MAIN", u"count", 12, "12abc"},     {u"main", u"NAME", 5, "Plan 1"}, {u"Main", u"Word", 5, "abc"},
      {u"Main", u"Negative", -3, "-3"},     {u"Main", u"Missing", 5, "dflt"}, {u"Other", u"Count", 5, "dflt"},
      {u"Main", nullptr, 5, "dflt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.key ? c.key : u"(null)"));
    EXPECT_EQ(KtGetProfileInt(c.section, c.key, 5), c.asInt);
    EXPECT_EQ(Utf8(KtGetProfileString(c.section, c.key, u"dflt")), c.asString);
  }
  EXPECT_EQ(KtGetProfileString(u"Main", u"Missing", nullptr).GetLength(), 0);
  EXPECT_TRUE(kvs::testing::journal("kt.services").empty()) << "reads are not journaled";
}

TEST(KtSettings, WritesGoToMemoryAndTheJournal) {
  EXPECT_TRUE(KtWriteProfileInt(u"Main", u"Width", -40));
  // Replaces the -40 written above, since both spellings name one setting; the journal keeps the
  // caller's spelling.
  EXPECT_TRUE(KtWriteProfileString(u"MAIN", u"WIDTH", u"x7"));
  EXPECT_TRUE(KtWriteProfileString(u"Main", u"Title", nullptr));
  EXPECT_EQ(Utf8(KtGetProfileString(u"main", u"width", u"")), "x7");
  EXPECT_EQ(KtGetProfileInt(u"main", u"width", 9), 9);
  // Writing null stores an empty text and doesn't remove the setting, so the default isn't used.
  EXPECT_EQ(KtGetProfileString(u"Main", u"Title", u"dflt").GetLength(), 0);
  EXPECT_THAT(kvs::testing::journal("kt.services").lines(),
              testing::ElementsAre("write Main|Width|-40", "write MAIN|WIDTH|x7", "write Main|Title|"));

  kvs::testing::resetAll();  // what the next test sees
  EXPECT_EQ(KtGetProfileInt(u"Main", u"Width", 9), 9);
}

}  // namespace KVS_UNITY_ID
}  // namespace
