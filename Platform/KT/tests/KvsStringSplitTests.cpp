// KvsStringW::Split: separators, quoted runs and the words' order.
#include <KT/KT.h>

#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

std::vector<std::string> Words(const KvsStringW& line, const WCHAR* separators, WCHAR quote) {
  std::vector<std::string> words;
  for (const KvsStringW& word : line.Split(separators, quote))
    words.push_back(kvs::standin::ToUtf8({word.GetString(), std::size_t(word.GetLength())}));
  return words;
}

TEST(KvsStringSplit, WordsInOrderWithQuotedRunsKept) {
  struct Case {
    const char16_t* line;
    const char16_t* separators;
    char16_t quote;
    std::vector<std::string> words;
  } cases[] = {
      {u"_LINE 0,0 10,10", u" \n\r", 34, {"_LINE", "0,0", "10,10"}},
      {u"  a \r\n\n b  ", u" \n\r", 34, {"a", "b"}},  // separator runs make no empty words
      {u"", u" ", 34, {}},
      {u" \n ", u" \n", 34, {}},
      {u"open \"my file.dwg\" now", u" ", 34, {"open", "\"my file.dwg\"", "now"}},
      {u"a\"b c\"d e", u" ", 34, {"a\"b c\"d", "e"}},   // a quoted run inside a word
      {u"x \"\" y", u" ", 34, {"x", "\"\"", "y"}},       // an empty quoted run is a word
      {u"x \"open end", u" ", 34, {"x", "\"open end"}},  // an unclosed quote runs to the end
      {u"open \"my file\"", u" ", 0, {"open", "\"my", "file\""}},  // no quote character
      {u"a b", nullptr, 34, {"a b"}},                               // no separators
      {u"Ab,cD", u",", 34, {"Ab", "cD"}},                           // case is kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.line));
    EXPECT_EQ(Words(KvsStringW(c.line), c.separators, c.quote), c.words);
  }
}

TEST(KvsStringSplit, NarrowStringsSplitAlike) {
  const std::vector<KvsStringA> words = KvsStringA("one 'two three' four").Split(" ", '\'');
  ASSERT_EQ(words.size(), 3u);
  EXPECT_STREQ(words[1].GetString(), "'two three'");
}

}  // namespace KVS_UNITY_ID
}  // namespace
