// Profile files: lookup rules, integers, defaults, truncation, lists, encodings and line-preserving writes.
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;
using kvs::standin::FromUtf8;
using kvs::standin::ToUtf8;

// Checks reading and writing of profile files by putting known bytes into the scratch folder,
// calling the Windows functions on them and comparing the results. The string and integer tests
// share this text, whose repeated section and key, odd quotes and stray lines each trigger a
// lookup rule. Files are handled in binary mode, so line ends and encoding marks are compared byte
// for byte. The write tests read the raw file back, which also shows what a write left alone.
const char* const kProfile =
    "; settings of the tests\r\n"
    "  [Main]  \r\n"
    "Count = 5abc\r\n"
    "Negative=-3\r\n"
    "Plus=+4\r\n"
    "Word=abc\r\n"
    "Empty=\r\n"
    "Quoted = \"  spaced  \"\r\n"
    "QuotedInt=\"7\"\r\n"
    "Single='x'\r\n"
    "Half=\"x\r\n"
    "Name=first\r\n"
    "NAME=second\r\n"
    ";Hidden=1\r\n"
    "no equals sign\r\n"
    "\r\n"
    "[main]\r\n"
    "Late=1\r\n"
    "[Other]\r\n"
    "Name=other\r\n";

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::u16string WindowsName(const fs::path& file) {
  return FromUtf8(file.string());
}

// The result is built from the returned length, not up to the first zero, so lists with embedded
// zeros arrive whole. The size is passed on as the capacity and must not exceed the 256 units of
// the local buffer.
std::u16string ReadString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                          const std::u16string& file, DWORD size = 256) {
  WCHAR buffer[256] = {};
  DWORD length = GetPrivateProfileStringW(section, key, defaultValue, buffer, size, file.c_str());
  return std::u16string(buffer, length);
}

TEST(Profile, StringsFollowTheLookupRules) {
  fs::path file = kvs::testing::scratch() / "rules.ini";
  WriteBytes(file, kProfile);
  // The scratch folder through a mapped drive: profile file names are Windows paths.
  kvs::standin::MapDrive(u'S', kvs::testing::scratch());
  // The drive was mapped as a capital S, so this also shows that the case of the drive letter does
  // not matter.
  const std::u16string name = u"s:\\rules.ini";

  struct Case {
    const char16_t* section;
    const char16_t* key;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"main", u"count", u"5abc"},        {u"MAIN", u"name", u"first"},    // ignore case; first key wins
      {u" Main ", u" Count ", u"5abc"},    {u"Main", u"Empty", u""},        // present but empty
      {u"Main", u"Quoted", u"  spaced  "}, {u"Main", u"Single", u"x"},      // quotes go
      {u"Main", u"Half", u"\"x"},          {u"Other", u"Name", u"other"},   // unbalanced quote stays
      {u"main", u"Late", u"dflt"},         {u"Missing", u"Name", u"dflt"},  // only the first [main] counts
      {u"Main", u";Hidden", u"dflt"},      {u"Main", u"no equals sign", u"dflt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.section) + "/" + ToUtf8(c.key));
    // The default is passed with two trailing blanks but expected without them, so blanks at its
    // end are dropped.
    EXPECT_EQ(ReadString(c.section, c.key, u"dflt  ", name), c.expected);
  }
  // A null default counts as an empty one.
  EXPECT_EQ(ReadString(u"Main", u"Missing", nullptr, name), u"");
}

TEST(Profile, IntegersAreTheLeadingSignedDecimalAndTheDefaultOnlyForAMissingKey) {
  fs::path file = kvs::testing::scratch() / "rules.ini";
  WriteBytes(file, kProfile);
  struct Case {
    const char16_t* key;
    UINT expected;
  };
  // Reading stops at the first character that is not part of the number, so "5abc" gives 5. The
  // quotes are gone before the number is read, so "\"7\"" gives 7, and -3 comes back as its
  // unsigned equivalent 4294967293.
  const Case cases[] = {
      {u"Count", 5},   {u"Negative", static_cast<UINT>(-3)},
      {u"Plus", 4},    {u"QuotedInt", 7},
      {u"Word", 0},    {u"Empty", 0},  // present without a leading number: 0, not the default
      {u"Missing", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.key));
    // The default 9 differs from every number in the profile text, so a 0 can only mean a key that
    // is present without a number.
    EXPECT_EQ(GetPrivateProfileIntW(u"main", c.key, 9, WindowsName(file).c_str()), c.expected);
  }
}

TEST(Profile, MissingOrRefusedFilesGiveTheDefault) {
  const std::u16string missing = WindowsName(kvs::testing::scratch() / "missing.ini");
  // Three names that lead to no file: one absent from an existing folder, one on a drive that is
  // not mapped, and an empty one.
  for (const std::u16string& name : {missing, std::u16string(u"Q:\\unmapped.ini"), std::u16string()}) {
    SCOPED_TRACE(ToUtf8(name));
    EXPECT_EQ(ReadString(u"Main", u"Count", u"dflt", name), u"dflt");
    EXPECT_EQ(GetPrivateProfileIntW(u"Main", u"Count", -2, name.c_str()), static_cast<UINT>(-2));
  }
  // A null section asks for the list of sections, which is empty for a missing file.
  EXPECT_EQ(ReadString(nullptr, nullptr, nullptr, missing), u"");
}

TEST(Profile, ValuesAndListsAreCutToTheBuffer) {
  fs::path file = kvs::testing::scratch() / "cut.ini";
  WriteBytes(file, "[A]\nKey=abcdef\nSecond=1\n[B]\n");
  const std::u16string name = WindowsName(file);

  // The size includes the terminator: 4 leaves room for "abc", and 1 leaves room for nothing but
  // the zero. A default is cut in the same way, as "defaults" to "def".
  EXPECT_EQ(ReadString(u"A", u"Key", nullptr, name, 4), u"abc");
  EXPECT_EQ(ReadString(u"A", u"Missing", u"defaults", name, 4), u"def");
  EXPECT_EQ(ReadString(u"A", u"Key", nullptr, name, 1), u"");

  // A null section lists the section names and a null key lists the keys of a section. The
  // returned length counts the zero after each name but not the extra zero that closes the list:
  // for Key and Second it is 3 + 1 + 6 + 1 = 11.
  EXPECT_EQ(ReadString(nullptr, nullptr, nullptr, name), std::u16string(u"A\0B\0", 4));
  EXPECT_EQ(ReadString(u"a", nullptr, nullptr, name), std::u16string(u"Key\0Second\0", 11));
  WCHAR buffer[8] = {};
  // A list that does not fit ends in two zeros and reports the size less two. Eight units hold
  // "Key", a zero, "Se" and the two zeros, so the result is 6.
  EXPECT_EQ(GetPrivateProfileStringW(u"A", nullptr, nullptr, buffer, 8, name.c_str()), 6u);
  EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"Key\0Se\0\0", 8));
}

TEST(Profile, WritesReplaceAppendAndRemoveKeepingTheRest) {
  fs::path file = kvs::testing::scratch() / "write.ini";
  const std::u16string name = WindowsName(file);
  ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Key", u"1", name.c_str()));  // creates the file
  EXPECT_EQ(ReadBytes(file), "[Main]\r\nKey=1\r\n");

  // The file uses bare line feeds, and the lines added below must use them too, although a newly
  // created file gets "\r\n".
  WriteBytes(file, "; keep me\n[Main]\nkey = old\nOther=2\n\n[Next]\nX=1\n");
  // The key keeps the spelling it has in the file, but the blanks around the equals sign go: "key
  // = old" becomes "key=new".
  ASSERT_TRUE(WritePrivateProfileStringW(u"MAIN", u"KEY", u"new", name.c_str()));
  // A new key goes after the last key of its section, before the blank line that separates the
  // sections. A new section goes to the end of the file behind a blank line of its own.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Added", u"3", name.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Fresh", u"Y", u"4", name.c_str()));
  EXPECT_EQ(ReadBytes(file), "; keep me\n[Main]\nkey=new\nOther=2\nAdded=3\n\n[Next]\nX=1\n\n[Fresh]\nY=4\n");
  EXPECT_EQ(ReadString(u"main", u"key", nullptr, name), u"new");

  // A null value removes the key, and a null key removes the whole section. The blank line after
  // [Next] goes with it, so a single one remains before [Fresh].
  ASSERT_TRUE(WritePrivateProfileStringW(u"Main", u"Other", nullptr, name.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"Next", nullptr, nullptr, name.c_str()));
  EXPECT_EQ(ReadBytes(file), "; keep me\n[Main]\nkey=new\nAdded=3\n\n[Fresh]\nY=4\n");

  EXPECT_FALSE(WritePrivateProfileStringW(nullptr, u"K", u"V", name.c_str()));
  EXPECT_FALSE(WritePrivateProfileStringW(u"Main", u"K", u"V", u"Q:\\unmapped.ini"));
  const fs::path never = kvs::testing::scratch() / "never.ini";
  // Removing a key from a file that does not exist succeeds, since there is nothing to remove, and
  // must not create the file.
  EXPECT_TRUE(WritePrivateProfileStringW(u"Main", u"K", nullptr, WindowsName(never).c_str()));
  EXPECT_FALSE(fs::exists(never));
}

TEST(Profile, ReadsAndKeepsItsEncoding) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string prefix;  // what a rewrite keeps at the start
  };
  // The length is given explicitly because the text is full of zero bytes and would otherwise end
  // at the first one. It is 2 bytes of mark plus 10 units of 2 bytes; Ж, U+0416, is stored low
  // byte first as 16 04.
  const std::string utf16 =
      std::string("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\x16\x04\r\0\n\0", 22);  // "[S]\r\nK=Ж\r\n"
  const Case cases[] = {
      {"UTF-8", "[S]\nK=\xD0\x96\n", "[S]"},
      {"UTF-8 with mark", "\xEF\xBB\xBF[S]\nK=\xD0\x96\n", "\xEF\xBB\xBF[S]"},
      {"UTF-16LE with mark", utf16, std::string("\xFF\xFE[\0", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::path file = kvs::testing::scratch() / "encoding.ini";
    WriteBytes(file, c.bytes);
    const std::u16string name = WindowsName(file);
    EXPECT_EQ(ReadString(u"S", u"K", nullptr, name), u"Ж");
    // The write adds a second non-ASCII value, so reading both afterwards shows that old and new
    // text share one encoding. Mixing encodings would spoil at least one of them.
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"L", u"ё", name.c_str()));
    EXPECT_EQ(ReadBytes(file).substr(0, c.prefix.size()), c.prefix);
    EXPECT_EQ(ReadString(u"S", u"K", nullptr, name), u"Ж");
    EXPECT_EQ(ReadString(u"S", u"L", nullptr, name), u"ё");
  }
}

}  // namespace KVS_UNITY_ID
}  // namespace
