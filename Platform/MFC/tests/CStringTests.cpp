// CString: comparison, substrings and search, editing, formatting and buffer access.
#include <MFC/Afx.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {
namespace KVS_UNITY_ID {

std::string Utf8(const CString& s) {
  return kvs::standin::ToUtf8(s.GetString());
}

TEST(CString, ComparisonTable) {
  struct Case {
    const char16_t* a;
    const char16_t* b;  // null: a null text
    int compare;
    int noCase;
  };
  const Case cases[] = {
      {u"abc", u"abc", 0, 0}, {u"abc", u"ABC", 1, 0},  {u"B", u"a", -1, 1},          {u"", nullptr, 0, 0},
      {u"a", nullptr, 1, 1},  {u"ab", u"abc", -1, -1}, {u"\u00e9", u"\u00c9", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.a) + " vs " + (c.b ? kvs::standin::ToUtf8(c.b) : "null"));
    const CString a(c.a);
    EXPECT_EQ(a.Compare(c.b), c.compare) << "ordinal by code unit";
    EXPECT_EQ(a.CompareNoCase(c.b), c.noCase);
    EXPECT_EQ(a == c.b, c.compare == 0);
    EXPECT_EQ(c.b == a, c.compare == 0);
    const CString b(c.b);
    EXPECT_EQ(a == b, c.compare == 0);
    EXPECT_EQ(a != b, c.compare != 0);
    EXPECT_EQ(a < b, c.compare < 0);
    EXPECT_EQ(a > b, c.compare > 0);
  }
}

TEST(CString, SubstringsAndSearchAreClamped) {
  const CString s(u"abcabc");
  EXPECT_EQ(Utf8(s.Left(2)), "ab");
  EXPECT_EQ(Utf8(s.Left(-1)), "");
  EXPECT_EQ(Utf8(s.Left(99)), "abcabc");
  EXPECT_EQ(Utf8(s.Mid(4)), "bc");
  EXPECT_EQ(Utf8(s.Mid(-3, 2)), "ab");
  EXPECT_EQ(Utf8(s.Mid(5, 9)), "c");
  EXPECT_EQ(Utf8(s.Mid(6, 1)), "");
  EXPECT_EQ(Utf8(s.Right(4)), "cabc");
  EXPECT_EQ(Utf8(s.Right(99)), "abcabc");

  EXPECT_EQ(s.Find(u'c'), 2);
  EXPECT_EQ(s.Find(u'c', 3), 5);
  EXPECT_EQ(s.Find(u"bc", -5), 1);
  EXPECT_EQ(s.Find(u"bc", 2), 4);
  EXPECT_EQ(s.Find(u"", 3), 3);
  EXPECT_EQ(s.Find(u"x"), -1);
  EXPECT_EQ(s.Find(nullptr), -1);
  EXPECT_EQ(s.Find(u'a', 7), -1);
  EXPECT_EQ(s.ReverseFind(u'a'), 3);
  EXPECT_EQ(s.GetAt(6), u'\0');
  EXPECT_EQ(s[-1], u'\0');
}

TEST(CString, EditingAndConcatenation) {
  CString s(u"  Stra\u00dfe ");
  s.Trim().MakeUpper();
  EXPECT_EQ(Utf8(s), "STRA\u00dfE") << "unit by unit: sharp s keeps its length";
  s.MakeLower();
  EXPECT_EQ(Utf8(s), "stra\u00dfe");

  CString t(u"a-b-c");
  EXPECT_EQ(t.Replace(u"-", u"--"), 2);
  EXPECT_EQ(Utf8(t), "a--b--c");
  EXPECT_EQ(t.Replace(u"", u"x"), 0);
  EXPECT_EQ(t.Replace(u"--", nullptr), 2);
  EXPECT_EQ(Utf8(t), "abc");

  CString self(u"xy");
  self += self;  // the source is the growing buffer itself
  self += self.GetString() + 1;
  EXPECT_EQ(Utf8(self), "xyxyyxy");
  EXPECT_EQ(Utf8(CString(u"a") + u"b" + u'c' + CString(u"d")), "abcd");
  EXPECT_EQ(Utf8(u"<" + CString(u"x") + u">"), "<x>");
  EXPECT_EQ(Utf8(CString(u'-', 3)), "---");
  EXPECT_EQ(Utf8(CString("\xC4\xE0")), "\u0414\u0430") << "narrow text reads as the ANSI code page (1251)";

  CString moved(u"text");
  CString target(std::move(moved));
  EXPECT_TRUE(moved.IsEmpty());
  EXPECT_EQ(Utf8(target), "text");
}

TEST(CString, FormatUsesTheWideRules) {
  CString s;
  s.Format(u"%s=%d %S", u"x", 42, "narrow");
  EXPECT_EQ(Utf8(s), "x=42 narrow");
  s.AppendFormat(u"|%04X", 255u);
  EXPECT_EQ(Utf8(s), "x=42 narrow|00FF");
  s.Format(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, BufferAccess) {
  CString s(u"abc");
  WCHAR* buffer = s.GetBuffer(10);
  std::memcpy(buffer, u"hello", 6 * sizeof(WCHAR));
  s.ReleaseBuffer();
  EXPECT_EQ(Utf8(s), "hello");
  EXPECT_EQ(s.GetLength(), 5);

  s.GetBuffer(0)[1] = u'E';
  s.ReleaseBuffer(2);
  EXPECT_EQ(Utf8(s), "hE");

  CString empty;
  WCHAR* own = empty.GetBuffer(3);
  own[0] = u'z';
  own[1] = 0;
  empty.ReleaseBuffer(-1);
  EXPECT_EQ(Utf8(empty), "z");
  EXPECT_TRUE(CString().GetString() != own) << "the shared empty block is never handed out";
}

}  // namespace KVS_UNITY_ID
}  // namespace
