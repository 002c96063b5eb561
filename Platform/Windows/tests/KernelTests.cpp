// Kernel services: Windows paths to POSIX, the environment overlay, temporary files, process exit and
// debugger output.
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/TempFiles.h>
#include <Windows/Testing/Clock.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::ToPosixPath;
using kvs::standin::ToUtf8;

TEST(KernelPaths, WindowsPathsBecomePosixPaths) {
  // Mapped with a small letter but used below with both cases, since drive letters ignore case.
  kvs::standin::MapDrive(u'c', "/mnt/c");
  struct Case {
    std::u16string windows;
    std::optional<std::string> posix;
  };
  // An empty optional means the path has no POSIX form: an unmapped drive, a network or device
  // path with either kind of slash, or an empty string. A bare drive root gives the mapped folder
  // without a trailing slash.
  const Case cases[] = {
      {u"Data\\Sub/File.INI", "Data/Sub/File.INI"},  // separators only; case kept
      {u"/opt/kvs/x.ini", "/opt/kvs/x.ini"},
      {u"Папка\\Файл.txt", "Папка/Файл.txt"},
      {u"C:\\Data\\x.ini", "/mnt/c/Data/x.ini"},
      {u"c:/Data", "/mnt/c/Data"},
      {u"C:\\", "/mnt/c"},
      {u"D:\\Data\\x.ini", std::nullopt},  // unmapped drive
      {u"\\\\server\\share\\x.ini", std::nullopt},
      {u"//server/share/x.ini", std::nullopt},
      {u"\\\\?\\C:\\x.ini", std::nullopt},
      {u"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.windows));
    std::optional<std::filesystem::path> posix = ToPosixPath(c.windows);
    // Must be an ASSERT, because the comparison below reads both values.
    ASSERT_EQ(posix.has_value(), c.posix.has_value());
    if (posix) {
      EXPECT_EQ(posix->string(), *c.posix);
    }
  }

  kvs::standin::UnmapDrives();
  EXPECT_EQ(ToPosixPath(u"C:\\Data"), std::nullopt);
  // Mapped again so that the reset has something to forget.
  kvs::standin::MapDrive(u'C', "/mnt/c");
  kvs::testing::resetAll();
  EXPECT_EQ(ToPosixPath(u"C:\\Data"), std::nullopt);  // drive maps last for one test
}

// Puts a real variable into the process environment, so the tests can tell it from a value in the
// overlay.
class KernelEnvironment : public testing::Test {
 protected:
  void SetUp() override { setenv("KVS_KERNEL_TEST_VAR", "process", 1); }
  void TearDown() override { unsetenv("KVS_KERNEL_TEST_VAR"); }

  static std::u16string Read(const char16_t* name) {
    WCHAR buffer[32] = {};
    DWORD length = GetEnvironmentVariableW(name, buffer, 32);
    // A result below 32 is the length of the copied text. From 32 on it would be the size needed,
    // and the buffer would not hold the value, so the result is empty.
    return std::u16string(buffer, length < 32 ? length : 0);
  }
};

TEST_F(KernelEnvironment, OverlayComesBeforeTheProcessEnvironment) {
  EXPECT_EQ(Read(u"KVS_KERNEL_TEST_VAR"), u"process");
  kvs::standin::SetEnvironmentOverlay(u"kvs_kernel_test_var", u"overlay");  // names ignore case
  EXPECT_EQ(Read(u"KVS_KERNEL_TEST_VAR"), u"overlay");
  // Setting null does not just drop the overlay value: it also hides the process variable, which
  // would otherwise show through again.
  ASSERT_TRUE(SetEnvironmentVariableW(u"KVS_KERNEL_TEST_VAR", nullptr));
  EXPECT_EQ(GetEnvironmentVariableW(u"KVS_KERNEL_TEST_VAR", nullptr, 0), 0u);  // hidden
  ASSERT_TRUE(SetEnvironmentVariableW(u"KvsOnlyInOverlay", u"12345"));
  EXPECT_EQ(Read(u"KVSONLYINOVERLAY"), u"12345");
  // A name cannot contain '=', the character that separates name and value.
  EXPECT_FALSE(SetEnvironmentVariableW(u"A=B", u"x"));

  // The reset also lifts the hiding, so the process value can be read again.
  kvs::testing::resetAll();
  EXPECT_EQ(Read(u"KVS_KERNEL_TEST_VAR"), u"process");
  EXPECT_EQ(GetEnvironmentVariableW(u"KvsOnlyInOverlay", nullptr, 0), 0u);
}

TEST_F(KernelEnvironment, LengthRules) {
  WCHAR buffer[8] = {};
  // "process" has 7 units, so a buffer of 8 just fits and gives 7. With room for only 7 the call
  // returns 8, the size including the terminator.
  EXPECT_EQ(GetEnvironmentVariableW(u"KVS_KERNEL_TEST_VAR", buffer, 8), 7u);  // length without terminator
  EXPECT_EQ(GetEnvironmentVariableW(u"KVS_KERNEL_TEST_VAR", buffer, 7), 8u);  // size needed with it
  EXPECT_EQ(GetEnvironmentVariableW(u"KVS_KERNEL_TEST_UNSET", buffer, 8), 0u);
}

TEST(KernelProcess, ExitThrowsInTestsAndOnlyEndsTheCurrentProcess) {
  try {
    // In test mode the call throws, which carries the exit code and keeps the test program
    // running.
    ExitProcess(3);
    FAIL() << "ExitProcess returned";
  } catch (const kvs::testing::ProcessExit& exit) {
    EXPECT_EQ(exit.code, 3u);
  }
  // A handle other than the current process is refused with false; only the current process can be
  // ended.
  EXPECT_FALSE(TerminateProcess(reinterpret_cast<HANDLE>(INT_PTR{42}), 1));
  EXPECT_THROW(TerminateProcess(GetCurrentProcess(), 4), kvs::testing::ProcessExit);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(KernelProcessDeathTest, ProgramsExitWithTheLowByte) {
  // The statement runs in a child process, so leaving test mode and exiting do not touch the other
  // tests. The status keeps only the low byte: 0x1FF becomes 0xFF.
  EXPECT_EXIT(
      {
        kvs::testing::setActive(false);
        ExitProcess(0x1FF);
      },
      testing::ExitedWithCode(0xFF), "");
}

TEST(KernelClock, FakeClockMovesOnlyWhenAdvancedOrSleptAndResetsToItsStart) {
  using kvs::testing::clock;
  using kvs::testing::kClockStart;
  // 2021-06-01 12:00 UTC; the tick count is the low 32 bits of its milliseconds.
  EXPECT_EQ(clock().now(), kClockStart);
  // The start is 1,622,548,800,000 ms. Taking away 377 × 2^32 leaves 3,346,129,408.
  EXPECT_EQ(GetTickCount(), 3346129408u);
  EXPECT_EQ(GetTickCount(), 3346129408u);  // no time passes by itself

  clock().advance(499);
  EXPECT_EQ(GetTickCount(), 3346129408u + 499u);
  // Sleep moves the fake clock by the time asked for and returns at once, so its effect adds to
  // the 499 ms above.
  Sleep(3'600'000);  // an hour, without waiting
  EXPECT_EQ(clock().now(), kClockStart + 499 + 3'600'000);
  Sleep(0);
  EXPECT_EQ(clock().now(), kClockStart + 499 + 3'600'000);

  // The tick count wraps at 32 bits; unsigned differences stay right across the wrap.
  const DWORD before = GetTickCount();
  // This many steps lead to the largest value. Of the 10 further steps the first gives 0 and the
  // other nine give 9.
  const DWORD toWrap = 0xFFFFFFFFu - before;
  clock().advance(toWrap + 10);
  EXPECT_EQ(GetTickCount(), 9u);
  EXPECT_EQ(GetTickCount() - before, toWrap + 10);

  kvs::testing::resetAll();
  EXPECT_EQ(clock().now(), kClockStart);
  EXPECT_EQ(GetTickCount(), 3346129408u);
}

TEST(KernelClockDeathTest, ProgramsUseTheSystemClock) {
  // Runs in a child process because test mode is switched off. The child cannot report a failed
  // check itself, so its exit code carries the result: 0 only if about the right time passed and
  // the fake clock stayed at its start.
  EXPECT_EXIT(
      {
        kvs::testing::setActive(false);
        const DWORD start = GetTickCount();
        Sleep(30);
        const DWORD waited = GetTickCount() - start;
        const bool fakeUntouched = kvs::testing::clock().now() == kvs::testing::kClockStart;
        std::exit(waited >= 30 && waited < 60'000 && fakeUntouched ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(KernelTempFiles, FolderFollowsTmpdirAndFilesAreNewAndPrivate) {
  const std::u16string scratch = kvs::standin::FromUtf8(kvs::testing::scratch().string());
  // Points the temporary folder at the test's scratch folder through the overlay, so no real
  // environment variable changes.
  kvs::standin::SetEnvironmentOverlay(u"TMPDIR", scratch);
  WCHAR folder[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  EXPECT_EQ(std::u16string(folder, length), scratch + u"/");
  // Too small a buffer gives the length plus the terminator. The folder text must survive this
  // call, because it is used again below.
  EXPECT_EQ(GetTempPathW(2, folder), length + 1) << "the size needed";

  WCHAR first[MAX_PATH] = {}, second[MAX_PATH] = {};
  // Number 0 asks for a name that is not taken yet and creates the file. That is why the second
  // call with the same arguments must give another name.
  ASSERT_NE(GetTempFileNameW(folder, u"dwgx", 0, first), 0u);
  ASSERT_NE(GetTempFileNameW(folder, u"dwgx", 0, second), 0u);
  EXPECT_NE(std::u16string(first), std::u16string(second));
  for (const WCHAR* name : {first, second}) {
    const std::string path = ToUtf8(name);
    SCOPED_TRACE(path);
    EXPECT_EQ(path.rfind(kvs::testing::scratch().string() + "/dwg", 0), 0u) << "three units of the prefix";
    // The name is made of the slash, three units of the prefix and six more characters.
    EXPECT_EQ(path.size(), kvs::testing::scratch().string().size() + 1 + 3 + 6);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Only the owner may read or write the file, and it starts empty.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
  }

  // Makes the creation of temporary files fail on demand; the caller sees the ordinary failure
  // value 0.
  kvs::testing::faults().failAlways("win.tempFile", 0, "dwg");
  EXPECT_EQ(GetTempFileNameW(folder, u"dwg", 0, first), 0u);
  kvs::standin::SetEnvironmentOverlay(u"TMPDIR", std::nullopt);
  // The result counts the 5 units of "/tmp/" without the terminator.
  EXPECT_EQ(GetTempPathW(MAX_PATH, folder), 5u);
  EXPECT_EQ(std::u16string(folder), u"/tmp/") << "without TMPDIR";
  EXPECT_EQ(GetTempFileNameW(u"/no/such/folder", u"dwg", 0, first), 0u);
}

TEST(KernelDebug, OutputGoesToTheDebugChannel) {
  OutputDebugStringW(u"wide ж");
  OutputDebugStringA("narrow");
  // Null writes no entry, so the journal below has two lines. Wide and narrow text share the
  // channel and keep their order.
  OutputDebugStringW(nullptr);
  EXPECT_EQ(kvs::testing::journal("win.debug").lines(),
            (std::vector<std::string>{"debug wide ж", "debug narrow"}));
}

}  // namespace KVS_UNITY_ID
}  // namespace
