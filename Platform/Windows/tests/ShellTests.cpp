// Shell folder creation, the path helpers over both separators, and the local time from the fake clock.
#include <Windows/LocalTime.h>
#include <Windows/Shell.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Clock.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;

// Checks the shell's folder creation, the path helpers and the local time against exact results.
// Folder tests work on real folders under scratch and pass them on as UTF-16 through this helper,
// then look at the disk to see what was made. Path tests run tables through functions that edit a
// caller's buffer in place. The time test moves the fake clock forward, so its result does not
// depend on the real time.
std::u16string Wide(const fs::path& path) { return kvs::standin::FromUtf8(path.string()); }

// The buffer starts zeroed, so a code without a message gives an empty string. Inserts are ignored
// because no arguments are passed for them.
std::u16string MessageText(DWORD code) {
  WCHAR text[256] = {};
  FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, 256, nullptr);
  return text;
}

TEST(ShellFolders, CreatesNestedFoldersAndReportsWhatStandsInTheWay) {
  const fs::path nested = kvs::testing::scratch() / "a" / "b" / "c";
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, Wide(nested).c_str(), nullptr), 0);
  EXPECT_TRUE(fs::is_directory(nested));
  // The results tell the obstacles apart: 183 for a folder that is already there, 80 for a file of
  // that name, 3 for a file where a parent folder should be, and 161 for a relative path or an
  // unmapped drive.
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, Wide(nested).c_str(), nullptr), 183);

  std::ofstream(kvs::testing::scratch() / "file") << "x";
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, Wide(kvs::testing::scratch() / "file").c_str(), nullptr), 80);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, Wide(kvs::testing::scratch() / "file" / "below").c_str(), nullptr), 3);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"relative\\folder", nullptr), 161);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, u"Q:\\unmapped", nullptr), 161);
  // The refused relative path must not have made a folder in the current directory.
  EXPECT_FALSE(fs::exists("relative"));
  for (DWORD code : {0u, 3u, 5u, 80u, 161u, 183u, 206u}) EXPECT_FALSE(MessageText(code).empty()) << code;
}

TEST(ShellFolders, ScriptedFailureMakesNothing) {
  const fs::path folder = kvs::testing::scratch() / "denied" / "below";
  // Makes the first folder creation fail with code 5. The fault covers that call alone, so the
  // same request succeeds at the end of the test.
  kvs::testing::faults().failNth("win.shell.createDirectory", 1, 5);
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, Wide(folder).c_str(), nullptr), 5);
  // Looks at the upper of the two folders, so a partly made path would be noticed.
  EXPECT_FALSE(fs::exists(kvs::testing::scratch() / "denied"));
  EXPECT_EQ(MessageText(5), u"Access refused.");
  EXPECT_EQ(SHCreateDirectoryExW(nullptr, Wide(folder).c_str(), nullptr), 0);
}

TEST(ShellPaths, TakesPathsApartWithEitherSeparator) {
  struct Case {
    std::u16string path, name, extension, folder;
    BOOL cut;
  };
  // A root keeps its separator, so "D:\\a.pdf" is cut to "D:\\", while a bare root has nothing to
  // cut and gives FALSE. Only a dot in the last part starts an extension, so "a.b\\name" has none,
  // and of several dots the last one counts.
  const Case cases[] = {
      {u"C:\\plots\\sheet.pdf", u"sheet.pdf", u".pdf", u"C:\\plots", TRUE},
      {u"/tmp/plots/sheet.v2.pdf", u"sheet.v2.pdf", u".pdf", u"/tmp/plots", TRUE},
      {u"C:/plots\\mixed/a.b\\name", u"name", u"", u"C:/plots\\mixed/a.b", TRUE},
      {u"D:\\a.pdf", u"a.pdf", u".pdf", u"D:\\", TRUE},
      {u"/a.pdf", u"a.pdf", u".pdf", u"/", TRUE},
      {u"sheet.pdf", u"sheet.pdf", u".pdf", u"", TRUE},
      {u"noextension", u"noextension", u"", u"", TRUE},
      {u"C:\\", u"C:\\", u"", u"C:\\", FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kvs::standin::ToUtf8(c.path));
    EXPECT_EQ(std::u16string(PathFindFileNameW(c.path.c_str())), c.name);
    EXPECT_EQ(std::u16string(PathFindExtensionW(c.path.c_str())), c.extension);
    // The copy brings no terminator along; the zeroed buffer provides it.
    WCHAR buffer[MAX_PATH] = {};
    std::copy(c.path.begin(), c.path.end(), buffer);
    EXPECT_EQ(PathRemoveFileSpecW(buffer), c.cut);
    EXPECT_EQ(std::u16string(buffer), c.folder);
  }
}

TEST(ShellPaths, AppendsWithThePathsOwnSeparatorWithinMaxPath) {
  struct Case {
    std::u16string path, more, result;
  };
  // The separator follows the one already in the path, and a path without any gets a backslash.
  // Separators on both sides of the joint collapse into one, and an empty path gets none.
  const Case cases[] = {
      {u"C:\\plots", u"a.pdf", u"C:\\plots\\a.pdf"},
      {u"/tmp/plots", u"a.pdf", u"/tmp/plots/a.pdf"},
      {u"/tmp/plots/", u"\\a.pdf", u"/tmp/plots/a.pdf"},
      {u"name", u"a.pdf", u"name\\a.pdf"},
      {u"", u"a.pdf", u"a.pdf"},
  };
  for (const Case& c : cases) {
    WCHAR buffer[MAX_PATH] = {};
    std::copy(c.path.begin(), c.path.end(), buffer);
    EXPECT_TRUE(PathAppendW(buffer, c.more.c_str()));
    EXPECT_EQ(std::u16string(buffer), c.result);
  }
  WCHAR buffer[MAX_PATH] = {};
  const std::u16string longPath(MAX_PATH - 6, u'x');
  std::copy(longPath.begin(), longPath.end(), buffer);
  EXPECT_FALSE(PathAppendW(buffer, u"a.pdf"));  // 254 + 1 + 5 units and the zero exceed 260
  EXPECT_EQ(std::u16string(buffer), longPath);
  // The failed append left the buffer unchanged, so this starts from the same 254 units: 254 + 1 +
  // 4 and the zero make exactly 260.
  EXPECT_TRUE(PathAppendW(buffer, u"a.pd"));
}

TEST(LocalTime, FollowsTheFakeClock) {
  SYSTEMTIME time{};
  GetLocalTime(&time);
  EXPECT_EQ(time.wYear, 2021);
  EXPECT_EQ(time.wMonth, 6);
  EXPECT_EQ(time.wDay, 1);
  EXPECT_EQ(time.wDayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(time.wHour, 12);
  EXPECT_EQ(time.wMinute, 0);
  // Moves noon forward by 11:59:59.250 to 23:59:59.250, still the same day. One more second then
  // carries through to the hour and the date.
  kvs::testing::clock().advance(((11 * 60 + 59) * 60 + 59) * 1000 + 250);
  GetLocalTime(&time);
  EXPECT_EQ(time.wDay, 1);
  EXPECT_EQ(time.wHour, 23);
  EXPECT_EQ(time.wMinute, 59);
  EXPECT_EQ(time.wSecond, 59);
  EXPECT_EQ(time.wMilliseconds, 250);
  kvs::testing::clock().advance(1000);
  GetLocalTime(&time);
  EXPECT_EQ(time.wDay, 2);
  EXPECT_EQ(time.wHour, 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
