// Tests of the string tables: lookup by module, id and language, and LoadStringW's buffer rules.
#include <Windows/Resources.h>

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

// Checks string lookup by module, id and language, and the way LoadStringW hands the text out. The
// fixture registers this table under one module handle before each test and removes it afterwards.
// The gaps are deliberate: 22 exists in both languages, 15 only in English and 7 only in Russian,
// which shows that the fallback goes to English and not the other way. Lookups can return pointers
// into the table itself, so a table must outlive its registration.
const StringResource kTable[] = {
    {22, LANG_ENGLISH_US, u"ByObject"},
    {22, LANG_RUSSIAN_RU, u"По объекту"},
    {15, LANG_ENGLISH_US, u"GOST 2.304"},
    {7, LANG_RUSSIAN_RU, u"только русский"},
};

// Turns a plain number into a module handle; the tests use it only to tell one module from
// another.
HINSTANCE Module(std::uintptr_t value) { return reinterpret_cast<HINSTANCE>(value); }

class StringTableTest : public ::testing::Test {
 protected:
  void SetUp() override { kvs::standin::RegisterStringTable(Module(0x5000), kTable, std::size(kTable)); }
  void TearDown() override { kvs::standin::UnregisterStringTable(Module(0x5000)); }
};

struct LookupCase {
  LANGID language;
  HINSTANCE module;
  UINT id;
  const char16_t* expected;  // null: no string
};

TEST_F(StringTableTest, LooksUpByModuleIdAndLanguageFallingBackToEnglish) {
  const LookupCase cases[] = {
      {LANG_ENGLISH_US, Module(0x5000), 22, u"ByObject"},
      {LANG_RUSSIAN_RU, Module(0x5000), 22, u"По объекту"},
      {LANG_RUSSIAN_RU, Module(0x5000), 15, u"GOST 2.304"},  // no Russian text: English
      {LANG_ENGLISH_US, Module(0x5000), 7, nullptr},          // Russian only
      {LANG_ENGLISH_US, Module(0x5000), 99, nullptr},
      {LANG_ENGLISH_US, Module(0x6000), 22, nullptr},          // another module
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.id);
    // The language is a setting outside the call, so each case sets it before its lookup and does
    // not inherit that of the case before.
    kvs::standin::SetResourceLanguage(c.language);
    const WCHAR* found = kvs::standin::FindStringResource(c.module, c.id);
    // The null case must leave the loop round here, as a string cannot be built from a null
    // pointer.
    if (!c.expected) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::u16string(found), c.expected);
  }
}

TEST_F(StringTableTest, LoadStringCopiesTruncatesAndLendsThePointer) {
  WCHAR buffer[16];
  // The result leaves out the terminator although the size includes it: 8 for "ByObject", and 2
  // when only 3 units are offered.
  EXPECT_EQ(LoadStringW(Module(0x5000), 22, buffer, 16), 8);
  EXPECT_EQ(std::u16string(buffer), u"ByObject");
  EXPECT_EQ(LoadStringW(Module(0x5000), 22, buffer, 3), 2);
  EXPECT_EQ(std::u16string(buffer), u"By");
  EXPECT_EQ(LoadStringW(Module(0x5000), 99, buffer, 16), 0);
  // The buffer still held "By", so the zero shows that a failed load empties it.
  EXPECT_EQ(buffer[0], 0);
  const WCHAR* lent = nullptr;
  // With size 0 nothing is copied: the buffer argument is taken as the address of a pointer, which
  // receives the table's own text, and the result is its length, 10.
  EXPECT_EQ(LoadStringW(Module(0x5000), 15, reinterpret_cast<LPWSTR>(&lent), 0), 10);
  EXPECT_EQ(lent, kTable[2].text);
  EXPECT_EQ(LoadStringW(Module(0x5000), 15, nullptr, 16), 0);
}

TEST_F(StringTableTest, ReplacingAndForgettingATable) {
  const StringResource other[] = {{22, LANG_ENGLISH_US, u"Other"}};
  // A second registration replaces the whole table and does not merge with it, so id 15 is gone
  // afterwards.
  kvs::standin::RegisterStringTable(Module(0x5000), other, 1);
  EXPECT_EQ(std::u16string(kvs::standin::FindStringResource(Module(0x5000), 22)), u"Other");
  EXPECT_EQ(kvs::standin::FindStringResource(Module(0x5000), 15), nullptr);
  // Removes the table while the local array still exists. TearDown then asks once more and finds
  // nothing, which does no harm.
  EXPECT_TRUE(kvs::standin::UnregisterStringTable(Module(0x5000)));
  EXPECT_FALSE(kvs::standin::UnregisterStringTable(Module(0x5000)));
  EXPECT_EQ(kvs::standin::FindStringResource(Module(0x5000), 22), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
