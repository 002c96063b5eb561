// KvsStringW's inline part: the shared empty data, equality with texts and strings, and the order.
#include <KT/KT.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

std::string Trace(const char16_t* a, const char16_t* b) {
  return kvs::standin::ToUtf8(a) + " vs " + (b ? kvs::standin::ToUtf8(b) : std::string("null"));
}

KvsStringW Returned(const KvsStringW& s) {
  return s;
}

TEST(KvsStringInline, DefaultStringsShareKtEmptyDataAndReturnsShareTheBuffer) {
  KvsStringW a, b;
  EXPECT_EQ(a.GetString(), b.GetString());
  EXPECT_EQ(a.GetString(), KvsStringW(u"").GetString());
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.GetString()[0], u'\0');

  KvsStringW text(u"shared");
  const KvsStringW copy = Returned(text);
  EXPECT_EQ(copy.GetString(), text.GetString()) << "a string returned by value is a KT copy of the same data";
  EXPECT_FALSE(copy.IsEmpty());
}

TEST(KvsStringInline, ComparisonAndEqualityTable) {
  struct Case {
    const char16_t* a;
    const char16_t* b;  // null: a null text
    int compare;        // sign of Compare(b)
    int noCase;         // CompareNoCase(b)
  };
  const Case cases[] = {
      {u"abc", u"abc", 0, 0},  {u"abc", u"ABC", 1, 0}, {u"ABC", u"abc", -1, 0}, {u"", nullptr, 0, 0},
      {u"abc", nullptr, 1, 1}, {u"", u"", 0, 0},       {u"ab", u"abc", -1, -1}, {u"b", u"A", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c.a, c.b));
    const KvsStringW s(c.a);
    const int compare = s.Compare(c.b);
    EXPECT_EQ((compare > 0) - (compare < 0), c.compare);
    EXPECT_EQ(s.CompareNoCase(c.b), c.noCase);
    EXPECT_EQ(s == c.b, c.compare == 0);
    EXPECT_EQ(s != c.b, c.compare != 0);

    const KvsStringW t(c.b);  // a second buffer (or the empty data) with the other text
    EXPECT_EQ(s == t, c.compare == 0);
    EXPECT_EQ(s != t, c.compare != 0);
    EXPECT_EQ(s < t, c.compare < 0);
    EXPECT_EQ(s > t, c.compare > 0);
    EXPECT_EQ(t<s, c.compare> 0);
  }
}

TEST(KvsStringInline, EqualStringsAreNeitherLessNorGreater) {
  const KvsStringW a(u"same"), b(u"same"), shared(a);
  ASSERT_NE(a.GetString(), b.GetString());
  for (const KvsStringW* other : {&b, &shared}) {
    EXPECT_TRUE(a == *other);
    EXPECT_FALSE(a < *other);
    EXPECT_FALSE(a > *other);
  }
  EXPECT_TRUE(a == a.GetString()) << "the own buffer compares equal at once";
}

TEST(KvsStringInline, OrderFollowsTheSystemComparison) {
  // lstrcmpW folds case first and breaks ties by code unit, so "a" < "B" < "b".
  const KvsStringW a(u"a"), upperB(u"B"), b(u"b");
  EXPECT_TRUE(a < upperB);
  EXPECT_TRUE(upperB < b);
  EXPECT_TRUE(b > a);
}

}  // namespace KVS_UNITY_ID
}  // namespace
