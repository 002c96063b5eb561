// Replacing a file whole: contents and rights kept or refused as a unit, no temporary left behind.
#include <Windows/FileReplace.h>
#include <Windows/Kernel.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

namespace {
namespace KVS_UNITY_ID {

namespace fs = std::filesystem;

class FileReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = fs::temp_directory_path() / ("kvs-replace-" + std::to_string(::getpid()));
    fs::create_directories(m_folder);
    m_file = m_folder / "settings.ini";
    std::ofstream(m_file) << "[old]\nkey=1\n";
    ::chmod(m_file.c_str(), 0640);
  }
  void TearDown() override { fs::remove_all(m_folder); }

  std::string Contents() const {
    std::ifstream in(m_file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int Entries() const { return static_cast<int>(std::distance(fs::directory_iterator(m_folder), {})); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder))
      names.insert(entry.path().filename());
    return names;
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  mode_t Mode() const {
    struct stat info {};
    ::stat(m_file.c_str(), &info);
    return info.st_mode & 07777;
  }

  fs::path m_folder, m_file;
};

TEST_F(FileReplaceTest, ReplacesWholeKeepingRightsOrChangesNothing) {
  ASSERT_TRUE(kvs::standin::ReplaceFileBytes(m_file, "[new]\nkey=2\n"));
  EXPECT_EQ(Contents(), "[new]\nkey=2\n");
  EXPECT_EQ(Mode(), 0640u);
  EXPECT_EQ(Entries(), 1) << "no temporary left";

  EXPECT_FALSE(kvs::standin::ReplaceFile(m_file, [](int fd) { return ::write(fd, "half", 4) == 4 && false; }));
  EXPECT_EQ(Contents(), "[new]\nkey=2\n") << "a failed write leaves the file";
  EXPECT_EQ(Entries(), 1);
  EXPECT_EQ(kvs::standin::TakeReplaceError(), 0) << "the writer set no system error";

  EXPECT_FALSE(kvs::standin::ReplaceFileBytes(m_folder / "missing" / "x.ini", "x"));
}

// A path that is a link (relative, absolute, or a chain) is written through: the file it finally names
// is replaced with its mode kept, the links stay, and a link that goes round is refused unchanged.
TEST_F(FileReplaceTest, ALinkedPathIsWrittenThrough) {
  fs::create_symlink("settings.ini", m_folder / "near.ini");
  fs::create_symlink(m_folder / "near.ini", m_folder / "far.ini");
  const struct {
    const char* link;
    const char* bytes;
  } cases[] = {{"near.ini", "[near]\n"}, {"far.ini", "[far]\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    ASSERT_TRUE(kvs::standin::ReplaceFileBytes(m_folder / c.link, c.bytes));
    EXPECT_TRUE(fs::is_symlink(m_folder / c.link));
    EXPECT_EQ(Contents(), c.bytes);
    EXPECT_EQ(Mode(), 0640u);
  }
  EXPECT_EQ(kvs::standin::FinalLinkTarget(m_folder / "far.ini"), m_folder / "settings.ini");
  fs::create_symlink("loop.ini", m_folder / "loop.ini");
  EXPECT_FALSE(kvs::standin::ReplaceFileBytes(m_folder / "loop.ini", "x"));
  EXPECT_TRUE(fs::is_symlink(m_folder / "loop.ini"));
  EXPECT_EQ(Entries(), 4) << "no temporary left";
}

TEST_F(FileReplaceTest, ProfileWritesGoThroughAReplacement) {
  const std::u16string path = fs::path(m_file).u16string();
  ASSERT_TRUE(WritePrivateProfileStringW(u"old", u"key", u"3", path.c_str()));
  EXPECT_EQ(Contents(), "[old]\nkey=3\n");
  EXPECT_EQ(Mode(), 0640u);
  EXPECT_EQ(Entries(), 1);
}

// Runs body in a child process; how the child ended (its wait status).
int InChild(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = -1;
  ::waitpid(child, &status, 0);
  return status;
}

// A write that the system refuses gives its reason (here a file larger than the process may write),
// and the old file stays.
TEST_F(FileReplaceTest, AFailedWriteGivesTheSystemsReason) {
  const int status = InChild([this] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const bool replaced = kvs::standin::ReplaceFileBytes(m_file, "0123456789");
    return !replaced && kvs::standin::TakeReplaceError() == EFBIG ? 0 : 1;
  });
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Contents(), "[old]\nkey=1\n");
  EXPECT_EQ(Entries(), 1);
}

// SIGTERM at each step of a replace ends the process as the signal does and leaves the file whole: just
// after the temporary was created (it is removed), and between the renames of a replace that keeps a
// backup (the new file is in place, the old one its backup).
TEST_F(FileReplaceTest, AnInterruptAtEachStepLeavesTheFileWhole) {
  const struct {
    const char* step;
    bool backup;
    std::set<std::string> names;
    std::string contents;
  } cases[] = {
      {"created", false, {"settings.ini"}, "[old]\nkey=1\n"},
      {"moved", true, {"settings.ini", "settings.bak"}, "[new]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    const int status = InChild([&] {
      ::signal(SIGTERM, SIG_DFL);
      kvs::testing::faults().failNth("win.file.signal", 1, SIGTERM, c.step);
      const auto write = [](int fd) { return ::write(fd, "[new]\n", 6) == 6; };
      kvs::standin::ReplaceFile(m_file, write, c.backup);
      return 0;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(Names(), c.names);
    EXPECT_EQ(Contents(), c.contents);
    if (c.backup) {
      EXPECT_EQ(Read(m_folder / "settings.bak"), "[old]\nkey=1\n");
    }
    fs::remove(m_folder / "settings.bak");
    std::ofstream(m_file, std::ios::trunc) << "[old]\nkey=1\n";
  }
}

int gHangUps = 0;
extern "C" void CountHangUp(int) {
  ++gHangUps;
}

// While a file is written, an ignored interrupt stays ignored (the write completes), and one the process
// handles removes the file, reaches the handler with errno kept, and has its handler back afterwards. A
// journal entry removes the journal beside its file too.
TEST_F(FileReplaceTest, TheTableOfFilesBeingWrittenLeavesIgnoredSignalsAloneAndHandsOthersOn) {
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGHUP, nullptr, &before), 0);
  const auto handlerOf = [] {
    struct sigaction now {};
    ::sigaction(SIGHUP, nullptr, &now);
    return now.sa_handler;
  };
  int errnoAfter = 0;
  const auto hangUpWhileWriting = [&errnoAfter](int fd) {
    errno = E2BIG;
    ::raise(SIGHUP);
    errnoAfter = errno;
    return ::write(fd, "[new]\n", 6) == 6;
  };

  ::signal(SIGHUP, SIG_IGN);
  EXPECT_TRUE(kvs::standin::ReplaceFile(m_file, hangUpWhileWriting));
  EXPECT_EQ(Contents(), "[new]\n");
  EXPECT_EQ(handlerOf(), SIG_IGN);

  ::signal(SIGHUP, &CountHangUp);
  gHangUps = 0;
  EXPECT_FALSE(kvs::standin::ReplaceFile(m_file, hangUpWhileWriting));
  EXPECT_EQ(gHangUps, 1);
  EXPECT_EQ(errnoAfter, E2BIG);
  EXPECT_EQ(kvs::standin::TakeReplaceError(), ENOENT) << "the temporary was removed";
  EXPECT_EQ(Contents(), "[new]\n");
  EXPECT_EQ(Entries(), 1);
  EXPECT_EQ(handlerOf(), &CountHangUp);

  const fs::path database = m_folder / "copy.kvs", journal = m_folder / "copy.kvs-journal";
  int entry = -1;
  const int fd = kvs::standin::CreateFileBeingWritten(database, O_RDWR, 0600, true, entry);
  ASSERT_GE(fd, 0);
  EXPECT_GE(entry, 0);
  std::ofstream(journal) << "j";
  ::raise(SIGHUP);
  EXPECT_FALSE(fs::exists(database));
  EXPECT_FALSE(fs::exists(journal));
  ::close(fd);
  kvs::standin::FileWritten(entry);
  EXPECT_EQ(gHangUps, 2);
  ::sigaction(SIGHUP, &before, nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
