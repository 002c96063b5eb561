// Case-insensitive searches in string lists.
#include <KvsStrings.h>
#include <gtest/gtest.h>

#include <initializer_list>

namespace {
namespace KVS_UNITY_ID {

KvsArray<KvsStringW> List(std::initializer_list<const char16_t*> texts) {
  KvsArray<KvsStringW> list;
  for (const char16_t* text : texts) list.Add(KvsStringW(text));
  return list;
}

TEST(KvsStrings, FindNoCaseFromStart) {
  const KvsArray<KvsStringW> list = List({u"x", u"ABC", u"abc"});
  struct Case {
    const char16_t* text;
    int start;
    int index;  // -1: not found
  };
  const Case cases[] = {
      {u"abc", 0, 1}, {u"abc", 2, 2}, {u"abc", 3, -1}, {u"abc", -4, 1},
      {u"X", 0, 0},   {u"ab", 0, -1}, {u"", 0, -1},    {nullptr, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " index " << c.index);
    int index = 99;
    EXPECT_EQ(FindNoCase(list, c.text, index, c.start), c.index >= 0);
    EXPECT_EQ(index, c.index >= 0 ? c.index : 99) << "a miss leaves the index untouched";
    EXPECT_EQ(ContainsNoCase(list, c.text, c.start), c.index >= 0);
  }
  int index = 5;
  EXPECT_TRUE(FindNoCase(List({u"a", u""}), nullptr, index)) << "a null text finds an empty element";
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(ContainsNoCase(KvsArray<KvsStringW>(), u"a"));
}

// The unit at an index: 0 <= index <= length, the index of the length giving the terminator.
TEST(KvsStrings, CharacterAtIndex) {
  const KvsStringW text(u"ab\u0439");
  const KvsStringW empty;
  struct Case {
    const KvsStringW* string;
    int index;
    char16_t unit;
  };
  const Case cases[] = {
      {&text, 0, u'a'}, {&text, 2, u'\u0439'}, {&text, 3, 0},  {&text, 4, 0},
      {&text, -1, 0},   {&empty, 0, 0},        {&empty, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(c.string->GetAt(c.index), c.unit);
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
