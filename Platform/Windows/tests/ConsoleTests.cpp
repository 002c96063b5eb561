// The console: standard handles over the process's descriptors and the wide write as UTF-8.
#include <Windows/Console.h>
#include <Windows/Testing/Journal.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Puts a pipe in place of one standard descriptor until Drain, Feed or the end of the fixture.
class StdPipe {
 public:
  explicit StdPipe(int descriptor) : m_descriptor(descriptor) {
    std::fflush(nullptr);
    if (pipe(m_pipe) != 0) return;
    m_saved = dup(descriptor);
    dup2(descriptor == 0 ? m_pipe[0] : m_pipe[1], descriptor);
  }
  ~StdPipe() {
    Restore();
    CloseEnd(0);
  }
  // Puts the descriptor back and answers what the process wrote to it.
  std::string Drain() {
    Restore();
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(m_pipe[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  // Feeds bytes to the descriptor and ends its input.
  void Feed(const std::string& bytes) {
    EXPECT_EQ(write(m_pipe[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    CloseEnd(1);
  }

 private:
  void Restore() {
    if (m_saved < 0) return;
    dup2(m_saved, m_descriptor);
    close(m_saved);
    m_saved = -1;
    CloseEnd(1);
  }
  void CloseEnd(int end) {
    if (m_pipe[end] >= 0) close(m_pipe[end]);
    m_pipe[end] = -1;
  }

  int m_descriptor;
  int m_pipe[2] = {-1, -1};
  int m_saved = -1;
};

TEST(Console, WideWriteReachesAPipeAsUtf8) {
  StdPipe out(1);
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  ASSERT_NE(handle, nullptr);
  const std::u16string line = u"Привет, pipe\r\n";
  DWORD written = 0;
  EXPECT_TRUE(WriteConsoleW(handle, line.data(), static_cast<DWORD>(line.size()), &written, nullptr));
  EXPECT_EQ(written, line.size());
  EXPECT_EQ(out.Drain(), "Привет, pipe\r\n");
  EXPECT_EQ(kvs::testing::journal("win.console").lines(),
            (std::vector<std::string>{"write Привет, pipe\r\n"}));
}

TEST(Console, HandlesAndRefusals) {
  EXPECT_EQ(GetStdHandle(5), INVALID_HANDLE_VALUE);
  DWORD written = 9;
  EXPECT_FALSE(WriteConsoleW(GetStdHandle(STD_INPUT_HANDLE), u"x", 1, &written, nullptr));
  EXPECT_EQ(written, 0u);
  EXPECT_FALSE(WriteConsoleW(INVALID_HANDLE_VALUE, u"x", 1, nullptr, nullptr));
  EXPECT_FALSE(WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), nullptr, 1, nullptr, nullptr));
  EXPECT_TRUE(AllocConsole() && AttachConsole(ATTACH_PARENT_PROCESS) && FreeConsole());

  // A closed descriptor has no handle.
  std::fflush(nullptr);
  int saved = dup(1);
  close(1);
  HANDLE closed = GetStdHandle(STD_OUTPUT_HANDLE);
  dup2(saved, 1);
  close(saved);
  EXPECT_EQ(closed, nullptr);
}

TEST(Console, ReadsStandardInput) {
  StdPipe in(0);
  in.Feed("\n");
  char byte = 0;
  DWORD read = 0;
  EXPECT_TRUE(ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr));
  EXPECT_EQ(read, 1u);
  EXPECT_EQ(byte, '\n');
  EXPECT_TRUE(ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr));
  EXPECT_EQ(read, 0u) << "end of input";
  EXPECT_FALSE(ReadFile(GetStdHandle(STD_OUTPUT_HANDLE), &byte, 1, &read, nullptr));
}

// Only a terminal is a console: a pipe or any other handle is not.
TEST(Console, ModeAnswersOnlyForATerminal) {
  DWORD mode = 7;
  {
    StdPipe in(0);
    EXPECT_FALSE(GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode));
    EXPECT_EQ(mode, 0u);
  }
  EXPECT_FALSE(GetConsoleMode(INVALID_HANDLE_VALUE, nullptr));
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master) | unlockpt(master), 0);
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  const int saved = dup(0);
  dup2(terminal, 0);
  const BOOL console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode);
  dup2(saved, 0);
  close(saved);
  close(terminal);
  close(master);
  EXPECT_TRUE(console);
  EXPECT_EQ(mode, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
}

}  // namespace KVS_UNITY_ID
}  // namespace
