// The platform string with the framework's CString.
#include <KvsCString.h>
#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

TEST(KvsStringsCString, EqualityIsCaseSensitiveAndLengthChecked) {
  struct Case {
    const char16_t* kvs;
    const char16_t* cstring;
    bool equal;
  };
  const Case cases[] = {
      {u"Name", u"Name", true}, {u"Name", u"name", false}, {u"", u"", true},
      {u"a", u"", false},       {u"", u"a", false},        {u"abc", u"ab", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.kvs) + " vs " + kvs::standin::ToUtf8(c.cstring));
    const KvsStringW s(c.kvs);
    const CString text(c.cstring);
    EXPECT_EQ(s == text, c.equal);
    EXPECT_EQ(text == s, c.equal);
    EXPECT_EQ(s != text, !c.equal);
    EXPECT_EQ(text != s, !c.equal);
  }
}

TEST(KvsStringsCString, TextsCrossBothWays) {
  const CString source(u"Layer 1");
  KvsStringW s(u"old");
  KvsStringW& result = (s = source);
  EXPECT_EQ(&result, &s);
  EXPECT_TRUE(s == source);
  EXPECT_NE(static_cast<const WCHAR*>(s), source.GetString()) << "the string holds its own copy";

  CString back(s);
  EXPECT_TRUE(back == s);
  CString assigned;
  assigned = KvsStringW(u"x");
  EXPECT_EQ(assigned.GetLength(), 1);

  KvsArray<CString> list;  // a CString survives the array's raw moves
  for (int i = 0; i < 40; ++i) list.Add(CString(u'a', i + 1));
  EXPECT_EQ(list[39].GetLength(), 40);
}

}  // namespace KVS_UNITY_ID
}  // namespace
