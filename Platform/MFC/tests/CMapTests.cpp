// CMap keyed by CString: case-sensitive lookup, set and remove, and chains beyond the fixed table.
#include <MFC/Afx.h>
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using StringMap = CMap<CString, const WCHAR*, CString, const WCHAR*>;

std::u16string Key(int i) {
  return u"CMD" + kvs::standin::FromUtf8(std::to_string(i));
}

TEST(CMap, KeysAreCaseSensitive) {
  StringMap map;
  map.SetAt(u"Open", u"1");
  map.SetAt(u"OPEN", u"2");
  map[u"open"] = u"3";
  EXPECT_EQ(map.GetCount(), 3);
  EXPECT_EQ(map.GetHashTableSize(), 17u);

  struct Case {
    const char16_t* key;
    const char16_t* value;  // null: absent
  };
  const Case cases[] = {
      {u"Open", u"1"}, {u"OPEN", u"2"}, {u"open", u"3"}, {u"oPEN", nullptr}, {u"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.key));
    CString value(u"untouched");
    EXPECT_EQ(map.Lookup(c.key, value), c.value ? TRUE : FALSE);
    EXPECT_EQ(value, c.value ? c.value : u"untouched");
  }

  map.SetAt(u"OPEN", u"replaced");
  EXPECT_EQ(map.GetCount(), 3) << "setting a present key replaces its value";
  EXPECT_TRUE(map.RemoveKey(u"Open"));
  EXPECT_FALSE(map.RemoveKey(u"Open"));
  CString value;
  EXPECT_FALSE(map.Lookup(u"Open", value));
  EXPECT_TRUE(map.Lookup(u"OPEN", value));
  EXPECT_EQ(value, u"replaced");
}

TEST(CMap, GrowsBeyondItsBucketsAndBlocks) {
  StringMap map;
  const int count = 100;  // ten blocks of entries over 17 buckets
  for (int i = 0; i < count; ++i) map.SetAt(Key(i).c_str(), Key(i * 2).c_str());
  EXPECT_EQ(map.GetCount(), count);
  EXPECT_EQ(map.GetHashTableSize(), 17u) << "the table never grows";
  for (int i = 0; i < count; i += 2) EXPECT_TRUE(map.RemoveKey(Key(i).c_str()));
  for (int i = 0; i < count; i += 4) map.SetAt(Key(i).c_str(), u"again");  // reuses freed entries

  std::map<std::u16string, std::u16string> expected;
  for (int i = 1; i < count; i += 2) expected[Key(i)] = Key(i * 2);
  for (int i = 0; i < count; i += 4) expected[Key(i)] = u"again";
  std::map<std::u16string, std::u16string> walked;
  CString key, value;
  for (POSITION position = map.GetStartPosition(); position;) {
    map.GetNextAssoc(position, key, value);
    EXPECT_TRUE(walked.emplace(key.GetString(), value.GetString()).second) << "each entry once";
  }
  EXPECT_EQ(walked, expected);
  EXPECT_EQ(map.GetCount(), static_cast<INT_PTR>(expected.size()));

  map.RemoveAll();
  EXPECT_TRUE(map.IsEmpty());
  EXPECT_EQ(map.GetStartPosition(), nullptr);
  EXPECT_FALSE(map.Lookup(Key(1).c_str(), value));
}

}  // namespace KVS_UNITY_ID
}  // namespace
