// Replacing a file whole: contents and rights kept or refused as a unit, no temporary left behind.
#include <Windows/FileReplace.h>
#include <Windows/Kernel.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

}  // namespace KVS_UNITY_ID
}  // namespace
