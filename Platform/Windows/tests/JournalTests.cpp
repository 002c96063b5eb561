// Tests of the journal: ordering across channels, canonical numbers and text, test mode only.
#include <Windows/Testing/Journal.h>

#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using namespace kvs::testing;
using ::testing::ElementsAre;

namespace {
namespace KVS_UNITY_ID {

// Puts the channel name in front of each entry, so the order across channels can be compared as
// plain text.
std::vector<std::string> describe(const std::vector<JournalEntry>& entries) {
  std::vector<std::string> out;
  for (const JournalEntry& e : entries) out.push_back(e.channel + " " + e.kind + " " + e.text);
  return out;
}


TEST(Journal, ChannelsMergeInRecordingOrder) {
  // The reference is taken before other channels exist. Its address is compared after they were
  // added, to show that growth does not move a journal.
  Journal& gdi = journal("test.gdi");
  record("test.msg", "send", "WM_CREATE");
  record("test.gdi", "line", "0 0 10 10");
  record("test.msg", "post", "WM_CLOSE");
  record("test.other", "x", "");
  EXPECT_EQ(&gdi, &journal("test.gdi"));  // references stay valid as channels are added
  EXPECT_THAT(journal("test.msg").lines(), ElementsAre("send WM_CREATE", "post WM_CLOSE"));
  // An entry with empty text is written as its kind alone, without a trailing space.
  EXPECT_THAT(journal("test.other").lines(), ElementsAre("x"));
  EXPECT_THAT(describe(merged({"test.msg", "test.gdi"})),
              ElementsAre("test.msg send WM_CREATE", "test.gdi line 0 0 10 10", "test.msg post WM_CLOSE"));
  // Without channel names every channel is merged, which gives all four records.
  EXPECT_EQ(merged().size(), 4u);
}

TEST(Journal, RecordsNothingOutsideTestMode) {
  setActive(false);
  record("test.msg", "send", "WM_CREATE");
  // Test mode comes back on before the journal is read, so the check sees what was kept while it
  // was off.
  setActive(true);
  EXPECT_TRUE(journal("test.msg").empty());
}

TEST(Journal, CanonicalNumbersAndText) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},          {-0.0, "0"},          {1.5, "1.5"},     {-2, "-2"},       {1.0 / 3, "0.333333"},
      {1234567, "1.23457e+06"}, {1e-7, "1e-07"}, {100000, "100000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Numbers have at most six significant digits, so 1234567 becomes 1.23457e+06, and negative
    // zero loses its sign. This keeps expected journal lines short and stable.
    EXPECT_EQ(num(c.value), c.text);
  }
  // UTF-16 becomes UTF-8: U+0416 takes two bytes, and U+1F600, a surrogate pair in the source,
  // takes four bytes as one character.
  EXPECT_EQ(text(u"Kavrix \u0416 \U0001F600"), "Kavrix \xD0\x96 \xF0\x9F\x98\x80");
}

}  // namespace KVS_UNITY_ID
}  // namespace
