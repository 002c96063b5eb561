// Runs the configuration tool as a child process: argument vectors and standard input in, the lines
// it writes and its exit code out.
#include "ToolRun.h"

#include <Windows/Testing/Programs.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

// Runs the tool with the arguments after its path and the given standard input; a run that has not
// ended after a minute is killed.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input) {
  kvs::testing::ProgramOptions options;
  options.input = input;
  const kvs::testing::ProgramRun ran = kvs::testing::runProgram(KVS_KVCONFIGURATION_PATH, arguments, options);
  return ToolRun{ran.exitCode, ran.output, ran.errors};
}

ToolRun RunToolIn(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
  kvs::testing::ProgramOptions options;
  options.folder = folder;
  const kvs::testing::ProgramRun ran = kvs::testing::runProgram(KVS_KVCONFIGURATION_PATH, arguments, options);
  return ToolRun{ran.exitCode, ran.output, ran.errors};
}

ToolRun RunToolAtTerminal(const std::vector<std::string>& arguments, bool openPipe) {
  ToolRun run;
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return run;
  const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  int input[2] = {-1, -1};
  if (terminal < 0 || (openPipe && pipe2(input, O_CLOEXEC) != 0)) return run;
  const kvs::testing::SpawnArguments argv(KVS_KVCONFIGURATION_PATH, arguments);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, openPipe ? input[0] : terminal, 0);
  posix_spawn_file_actions_adddup2(&actions, terminal, 1);
  posix_spawn_file_actions_adddup2(&actions, terminal, 2);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv.argv()[0], &actions, nullptr, argv.argv(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(terminal);
  if (openPipe) close(input[0]);
  // The terminal's reads end with an error once the child and its descriptors are gone.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool ended = false;
  while (spawned == 0 && !ended && std::chrono::steady_clock::now() < deadline) {
    pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) run.output.append(buffer, static_cast<std::size_t>(got));
    ended = got <= 0;
  }
  if (spawned == 0) {
    if (!ended) kill(child, SIGKILL);
    int status = 0;
    if (waitpid(child, &status, 0) == child && ended && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  }
  if (openPipe) close(input[1]);
  close(master);
  return run;
}

void ExpectRun(const std::vector<std::string>& arguments, const ExpectedRun& expected,
               const std::string& input) {
  ToolRun run = RunTool(arguments, input);
  EXPECT_EQ(run.output, expected.output);
  EXPECT_EQ(run.exitCode, expected.exitCode);
  if (expected.dialog) {
    const std::string line = kMainDialogLine;
    const bool ends = run.errors.size() >= line.size() &&
                      run.errors.compare(run.errors.size() - line.size(), line.size(), line) == 0;
    EXPECT_TRUE(ends) << run.errors;
    if (ends) run.errors.resize(run.errors.size() - line.size());
  } else {
    EXPECT_EQ(run.errors.find(kMainDialogLine), std::string::npos) << run.errors;
  }
  if (expected.exitCode == 0) {
    EXPECT_EQ(run.errors, "");
    return;
  }
  EXPECT_EQ(run.errors.rfind("KvConfiguration: ", 0), 0u) << run.errors;
  EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
  EXPECT_NE(run.errors.find(expected.reason), std::string::npos) << run.errors;
}

// Lines as the tool writes them: each ends with CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}
