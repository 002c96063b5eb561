// Runs the configuration tool as a child process: argument vectors and standard input in, the lines
// it writes and its exit code out.
#include "ToolRun.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace {

// Writes input to the pipe (then closes it) and collects both output pipes until they close.
void Exchange(int inputFd, const std::string& input, int outputFd, int errorFd, ToolRun& run) {
  std::size_t inputSent = 0;
  if (input.empty()) {
    close(inputFd);
    inputFd = -1;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (outputFd >= 0 || errorFd >= 0) {
    pollfd fds[3] = {{outputFd, POLLIN, 0}, {errorFd, POLLIN, 0}, {inputFd, POLLOUT, 0}};
    if (std::chrono::steady_clock::now() > deadline || poll(fds, 3, 1000) < 0) break;
    if (inputFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t sent = write(inputFd, input.data() + inputSent, input.size() - inputSent);
      inputSent += sent > 0 ? static_cast<std::size_t>(sent) : 0;
      if (sent <= 0 || inputSent == input.size()) {
        close(inputFd);
        inputFd = -1;
      }
    }
    int* fdsOut[2] = {&outputFd, &errorFd};
    std::string* texts[2] = {&run.output, &run.errors};
    for (int i = 0; i < 2; ++i) {
      if (*fdsOut[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t got = read(*fdsOut[i], buffer, sizeof buffer);
      if (got > 0) {
        texts[i]->append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      close(*fdsOut[i]);
      *fdsOut[i] = -1;
    }
  }
  for (int fd : {inputFd, outputFd, errorFd})
    if (fd >= 0) close(fd);
}

}  // namespace

// Runs the tool with the arguments after its path and the given standard input; a run that has not
// ended after a minute is killed.
ToolRun RunTool(const std::vector<std::string>& arguments, const std::string& input) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) return {};
  signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
    posix_spawn_file_actions_addclose(&actions, fd);
  std::vector<std::string> argv = {KVS_KVCONFIGURATION_PATH};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  pid_t child = 0;
  const int spawned =
      posix_spawn(&child, KVS_KVCONFIGURATION_PATH, &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  ToolRun run;
  if (spawned != 0) {
    for (int fd : {inPipe[1], outPipe[0], errPipe[0]}) close(fd);
    return run;
  }
  Exchange(inPipe[1], input, outPipe[0], errPipe[0], run);
  int status = 0;
  if (waitpid(child, &status, WNOHANG) == 0) {
    // The pipes closed (or time ran out); give the program a moment, then end it.
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(100000);
    if (waitpid(child, &status, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return run;
    }
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void ExpectRun(const std::vector<std::string>& arguments, const ExpectedRun& expected,
               const std::string& input) {
  ToolRun run = RunTool(arguments, input);
  EXPECT_EQ(run.output, expected.output);
  EXPECT_EQ(run.exitCode, expected.exitCode);
  if (expected.dialog) {
    const std::string line = kMainDialogLine;
    const bool ends = run.errors.size() >= line.size() && run.errors.compare(run.errors.size() - line.size(), line.size(), line) == 0;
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
