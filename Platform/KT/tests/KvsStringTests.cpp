// KvsStringW/KvsStringA: layout, sharing, formatting, comparison, substrings and editing.
#include <KT/KT.h>

#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <new>
#include <string>

namespace {
namespace KVS_UNITY_ID {

// The three header words before the first character: refs, length, capacity.
template <class Char>
const std::int32_t* Words(const KvsStringT<Char>& s) {
  // The header lies directly before the characters, so stepping back three 32-bit words from the
  // text reaches the reference count. Indexes 0 to 2 are valid; the pointer goes stale once the
  // string changes its buffer.
  return reinterpret_cast<const std::int32_t*>(s.GetString()) - 3;
}

// Passes the length explicitly, so a 0 inside the text doesn't cut the result short.
std::string Utf8(const KvsStringW& s) { return kvs::standin::ToUtf8({s.GetString(), std::size_t(s.GetLength())}); }

TEST(KvsString, HeaderWordsAndSharedEmptyBlock) {
  KvsStringW hello(u"hello");
  EXPECT_EQ(Words(hello)[0], 1);
  EXPECT_EQ(Words(hello)[1], 5);
  EXPECT_GE(Words(hello)[2], 5);
  EXPECT_EQ(hello.GetString()[5], u'\0');

  // Five ways to make an empty string, including a null text and a negative count, all have to end
  // at the same block.
  KvsStringW a, b(u""), c(nullptr), d(u"xyz", 0), e(u'x', -3);
  KvsStringA f, g("");
  for (const WCHAR* p : {b.GetString(), c.GetString(), d.GetString(), e.GetString()}) EXPECT_EQ(p, a.GetString());
  EXPECT_EQ(f.GetString(), g.GetString());
  EXPECT_EQ(Words(a)[1], 0);
  KvsStringW copy(a);  // the empty block is never counted
  // Appending nothing must not allocate a buffer of its own.
  a += u"";
  EXPECT_EQ(a.GetString(), copy.GetString());
  hello.Empty();
  EXPECT_EQ(hello.GetString(), copy.GetString());
}

TEST(KvsString, CopiesShareUntilWritten) {
  KvsStringW s(u"hello");
  // With s itself and the later assignment to u, five strings hold the block, which is the count
  // expected below.
  KvsStringW t(s), u, v(s), w(s);
  u = s;
  EXPECT_EQ(t.GetString(), s.GetString());
  EXPECT_EQ(Words(s)[0], 5);

  // Each kind of write detaches only the written string.
  const std::function<void(KvsStringW&)> writes[] = {
      [](KvsStringW& x) { x.SetAt(0, u'j'); },
      [](KvsStringW& x) { x += u"!"; },
      [](KvsStringW& x) { x.GetBuffer(0)[0] = u'c'; x.ReleaseBuffer(); },
      [](KvsStringW& x) { x.MakeUpper(); },
  };
  // Copies, writes and expected texts are matched by index, so the three lists have to keep the
  // same order.
  KvsStringW* copies[] = {&t, &u, &v, &w};
  const char* expected[] = {"jello", "hello!", "cello", "HELLO"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(expected[i]);
    writes[i](*copies[i]);
    EXPECT_NE(copies[i]->GetString(), s.GetString());
    EXPECT_EQ(Utf8(*copies[i]), expected[i]);
    EXPECT_EQ(Words(*copies[i])[0], 1);
  }
  EXPECT_EQ(Utf8(s), "hello");
  // Each of the four writes gave up one reference, taking the count from 5 back to 1.
  EXPECT_EQ(Words(s)[0], 1);

  // Writes that change nothing keep the text shared.
  KvsStringW x(s);
  x.MakeLower();
  x.Trim();
  EXPECT_EQ(x.Replace(u"zz", u"y"), 0);
  // Asking for more than the whole text gives a sharing copy, not a new buffer.
  EXPECT_EQ(x.Left(99).GetString(), s.GetString());
  EXPECT_EQ(x.GetString(), s.GetString());
}

TEST(KvsString, SourcesInsideTheOwnBufferSurviveTheWrite) {
  // A unique string may be rewritten in its own buffer, where source and target overlap. A shared
  // one has to move to a new buffer while the source still points into the old one. Both paths
  // must give the same text.
  for (bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "shared" : "unique");
    KvsStringW s(u"abcdef");
    KvsStringW keep = shared ? s : KvsStringW();
    s = s.GetString() + 2;
    EXPECT_EQ(Utf8(s), "cdef");
    s += s;
    EXPECT_EQ(Utf8(s), "cdefcdef");
    // The argument points into the text being replaced, so it has to be read before the old text
    // is lost.
    s.Format(u"[%s]", s.GetString());
    EXPECT_EQ(Utf8(s), "[cdefcdef]");
    // Both "cd" in "[cdefcdef]" become "cdefcdef]", the text from index 1 on as it was before the
    // call. That gives "[", "cdefcdef]", "ef", "cdefcdef]", "ef]".
    s.Replace(u"cd", s.GetString() + 1);  // the new text is the string's own tail
    EXPECT_EQ(Utf8(s), "[cdefcdef]efcdefcdef]ef]");
  }
}

TEST(KvsString, BufferAccess) {
  KvsStringW s;
  WCHAR* buffer = s.GetBuffer(8);
  // The explicit length 5 carries the 0 and the "cd" behind it into the buffer.
  std::u16string(u"ab\0cd", 5).copy(buffer, 5);
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 2);  // up to the first 0
  s.GetBuffer(8);
  // An explicit length is taken as given, without looking for a 0, so the one at index 2 now
  // counts as text. The 'd' at index 4 falls outside.
  s.ReleaseBuffer(4);
  EXPECT_EQ(s.GetLength(), 4);
  EXPECT_EQ(s.GetAt(4), u'\0');

  KvsStringA full;
  char* bytes = full.GetBuffer(3);
  // The capacity can be larger than the 3 asked for, so all of it is filled. ReleaseBuffer then
  // finds no 0 and has to stop at the capacity.
  std::fill_n(bytes, Words(full)[2], 'z');  // no terminator inside the capacity
  full.ReleaseBuffer();
  EXPECT_EQ(full.GetLength(), Words(full)[2]);

  // A length of INT_MAX has to end in bad_alloc and not in a wrapped size. The last check shows
  // that the failed call left the old text alone.
  EXPECT_THROW(s.GetBuffer(INT_MAX), std::bad_alloc);
  EXPECT_THROW(KvsStringW(u'x', INT_MAX), std::bad_alloc);
  EXPECT_EQ(s.GetLength(), 4);
}

TEST(KvsString, FormatFollowsTheWindowsRules) {
  struct Case {
    std::function<void(KvsStringW&)> format;
    const char* expected;
  };
  // %s takes text of the string's own width and %S the other one, a null text prints as "(null)",
  // and %p gives 16 digits without a prefix. A null format clears the string.
  const Case cases[] = {
      {[](KvsStringW& s) { s.Format(u"%s|%s", u"wide", static_cast<const WCHAR*>(nullptr)); }, "wide|(null)"},
      {[](KvsStringW& s) { s.Format(u"%s/%S", u"wide", "narrow"); }, "wide/narrow"},
      {[](KvsStringW& s) { s.Format(u"%X %x", 0xBEEFu, 0xBEEFu); }, "BEEF beef"},
      {[](KvsStringW& s) { s.Format(u"%i|%d", -7, 12); }, "-7|12"},
      {[](KvsStringW& s) { s.Format(u"%08X", 0x1A2Bu); }, "00001A2B"},
      {[](KvsStringW& s) { s.Format(u"%p", reinterpret_cast<void*>(0x1234)); }, "0000000000001234"},
      {[](KvsStringW& s) { s = u"a"; s.AppendFormat(u"%d%c", 1, u'z'); }, "a1z"},
      {[](KvsStringW& s) { s = u"a"; s.Format(nullptr); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    KvsStringW s(u"old text");
    c.format(s);
    EXPECT_EQ(Utf8(s), c.expected);
    // The expected texts are plain ASCII, so their byte count equals the string's length.
    EXPECT_EQ(s.GetLength(), int(std::string(c.expected).size()));
  }
  KvsStringA narrow;
  narrow.Format("%s=%d;%S", "key", 5, u"wide");
  EXPECT_STREQ(narrow, "key=5;wide");
}

TEST(KvsString, CompareAndCompareNoCase) {
  struct Case {
    const char* a;
    const char* b;  // null: a null text
    int compare;    // 2: any non-zero result
    int noCase;
  };
  // A null text counts as empty: equal to "" and less than "abc". The 2 is for "abc" against
  // "ABC", where only the inequality is checked, not the sign.
  const Case cases[] = {
      {"abc", "abc", 0, 0},  {"abc", "ABC", 2, 0},  {"", nullptr, 0, 0},   {"abc", nullptr, 1, 1},
      {"abc", "abd", -1, -1}, {"b", "A", 1, 1},      {"ab", "abc", -1, -1},
  };
  auto matches = [](int expected, int actual) { return expected == 2 ? actual != 0 : expected == actual; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + (c.b ? c.b : "null"));
    const std::u16string wa = kvs::standin::FromUtf8(c.a);
    // The empty text only stands in for the conversion; the calls below still pass null when b is
    // null.
    const std::u16string wb = c.b ? kvs::standin::FromUtf8(c.b) : u"";
    KvsStringW w(wa.c_str());
    KvsStringA n(c.a);
    EXPECT_PRED2(matches, c.compare, w.Compare(c.b ? wb.c_str() : nullptr));
    EXPECT_PRED2(matches, c.noCase, w.CompareNoCase(c.b ? wb.c_str() : nullptr));
    EXPECT_PRED2(matches, c.compare, n.Compare(c.b));
    EXPECT_PRED2(matches, c.noCase, n.CompareNoCase(c.b));
  }
  KvsStringW self(u"x");
  EXPECT_EQ(self.Compare(self), 0);
  EXPECT_EQ(KvsStringA("\xE9").CompareNoCase("\xC9"), 1) << "narrow texts ignore ASCII case only";
}

TEST(KvsString, SubstringsAreClamped) {
  const KvsStringW s(u"abcdef");
  struct Case {
    KvsStringW part;
    const char* expected;
  };
  // A negative start becomes 0 without shortening the count, so Mid(-1, 3) is "abc" and not "ab".
  // For Mid(1, INT_MAX), start plus count would overflow an int, so the count has to be limited to
  // the 5 characters left.
  const Case cases[] = {
      {s.Left(-1), ""},      {s.Left(0), ""},      {s.Left(3), "abc"},    {s.Left(10), "abcdef"},
      {s.Mid(-2), "abcdef"}, {s.Mid(2), "cdef"},   {s.Mid(6), ""},        {s.Mid(9), ""},
      {s.Mid(2, 2), "cd"},   {s.Mid(2, -1), ""},   {s.Mid(4, 10), "ef"},  {s.Mid(-1, 3), "abc"},
      {s.Mid(1, INT_MAX), "bcdef"}, {s.Right(-1), ""}, {s.Right(2), "ef"}, {s.Right(10), "abcdef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Utf8(c.part), c.expected);
  }
}

TEST(KvsString, SearchAndUnits) {
  const KvsStringW s(u"abcabc");
  struct Case {
    int found;
    int expected;
  };
  // Results count from the start of the string, not from the search offset: 'c' searched from 3 is
  // found at 5. An empty text is found right at the offset, a null one never.
  const Case cases[] = {
      {s.Find(u'c'), 2},       {s.Find(u'c', 3), 5},     {s.Find(u'z'), -1},     {s.Find(u'a', -5), 0},
      {s.Find(u'a', 100), -1}, {s.Find(u"ca"), 2},       {s.Find(u"bc", 2), 4},  {s.Find(u"", 2), 2},
      {s.Find(nullptr), -1},   {s.ReverseFind(u'b'), 4}, {s.ReverseFind(u'z'), -1},
      {s.GetAt(-1), 0},        {s.GetAt(0), u'a'},       {s.GetAt(6), 0},        {s.GetAt(7), 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].found, cases[i].expected);
  }
  KvsStringW t(s);
  t.SetAt(6, u'x');  // outside: ignored
  t.SetAt(-1, u'x');
  // The ignored writes must not even detach t from the buffer it shares with s.
  EXPECT_EQ(t.GetString(), s.GetString());
}

TEST(KvsString, ToIntTakesTheLeadingInteger) {
  // Leading white space and one sign are accepted, but the digits have to follow the sign
  // directly, so "- 5" gives 0. Values out of range stop at INT_MAX or INT_MIN and don't wrap.
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"42", 42},          {"  -17abc", -17},           {"+8", 8},    {"abc", 0},
      {"", 0},             {"- 5", 0},                   {"\t\n12", 12}, {"99999999999", INT_MAX},
      {"-2147483648", INT_MIN}, {"-99999999999", INT_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(KvsStringA(c.text).ToInt(), c.expected);
    EXPECT_EQ(KvsStringW(kvs::standin::FromUtf8(c.text).c_str()).ToInt(), c.expected);
  }
}

TEST(KvsString, EditingOperations) {
  struct Case {
    std::function<int(KvsStringW&)> edit;  // answers Replace's count, 0 otherwise
    const char16_t* before;
    const char* after;
    int count;
  };
  // Replace goes from left to right and doesn't search the text it has inserted, or "a" to "aa"
  // would never end; "aaaaa" has two whole pairs and keeps its last "a". An empty or null search
  // text changes nothing. Upper case can lengthen the text: "straße" grows from 6 to 7 characters.
  const Case cases[] = {
      {[](KvsStringW& s) { s.Trim(); return 0; }, u" \t a b \r\n", "a b", 0},
      {[](KvsStringW& s) { s.TrimLeft(); return 0; }, u"  a  ", "a  ", 0},
      {[](KvsStringW& s) { s.TrimRight(); return 0; }, u"  a  ", "  a", 0},
      {[](KvsStringW& s) { s.Trim(); return 0; }, u" \v\f ", "", 0},
      {[](KvsStringW& s) { return s.Replace(u".", u"::"); }, u"a.b.c", "a::b::c", 2},
      {[](KvsStringW& s) { return s.Replace(u"a", u"aa"); }, u"aaa", "aaaaaa", 3},
      {[](KvsStringW& s) { return s.Replace(u"aa", u"b"); }, u"aaaaa", "bba", 2},
      {[](KvsStringW& s) { return s.Replace(u"-", nullptr); }, u"a-b-", "ab", 2},
      {[](KvsStringW& s) { return s.Replace(u"", u"x"); }, u"abc", "abc", 0},
      {[](KvsStringW& s) { return s.Replace(nullptr, u"x"); }, u"abc", "abc", 0},
      {[](KvsStringW& s) { s.MakeUpper(); return 0; }, u"straße", "STRASSE", 0},
      {[](KvsStringW& s) { s.MakeUpper(); return 0; }, u"привет", "ПРИВЕТ", 0},
      {[](KvsStringW& s) { s.MakeLower(); return 0; }, u"ÀB", "àb", 0},
      {[](KvsStringW& s) { s = s + KvsStringW(u"+") + s; return 0; }, u"ab", "ab+ab", 0},
      {[](KvsStringW& s) { s += u'!'; s += KvsStringW(u"?"); return 0; }, u"ab", "ab!?", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    KvsStringW s(c.before);
    EXPECT_EQ(c.edit(s), c.count);
    EXPECT_EQ(Utf8(s), c.after);
    // Lengths count UTF-16 units, so the UTF-8 text is converted first: "ПРИВЕТ" is 12 bytes but 6
    // units.
    EXPECT_EQ(s.GetLength(), int(kvs::standin::FromUtf8(c.after).size()));
  }
  // In narrow strings only ASCII letters change case, so the byte 0xE9 stays as it is.
  KvsStringA narrow("abc\xE9");
  narrow.MakeUpper();
  EXPECT_STREQ(narrow, "ABC\xE9");
  KvsStringA joined = KvsStringA("x") + KvsStringA("y");
  EXPECT_STREQ(joined, "xy");
}

TEST(KvsString, IsRealTakesTheWholeText) {
  // Digits on one side of the point are enough, and an exponent may carry a sign.
  for (const char16_t* real : {u"0", u"-2", u"+3.5", u".5", u"5.", u"1e3", u"-1.5E-2", u"2e+7"})
    EXPECT_TRUE(KvsStringW(real).IsReal()) << kvs::standin::ToUtf8(real);
  // Surrounding spaces, a decimal comma, hexadecimal digits, an exponent without digits and one
  // with a fraction all make the text not a number.
  for (const char16_t* other : {u"", u".", u"-", u"1e", u"1.2.3", u" 1", u"1 ", u"1,5", u"e5", u"0x10", u"1e2.5"})
    EXPECT_FALSE(KvsStringW(other).IsReal()) << kvs::standin::ToUtf8(other);
  EXPECT_TRUE(KvsStringA("-0.25e1").IsReal());
}

}  // namespace KVS_UNITY_ID
}  // namespace
