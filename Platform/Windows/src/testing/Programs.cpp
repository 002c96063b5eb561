// Running another program from a test: argument vector and standard input in, both outputs and the
// way it ended out.
#include <Windows/Testing/Programs.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace kvs::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The three pipes between this process and the child; each end is closed once.
struct Pipes {
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  int errors[2] = {-1, -1};

  // This process's end of the input does not block, so a large input never waits on a child that is
  // itself waiting for its output to be read.
  bool Open() {
    return pipe2(input, O_CLOEXEC) == 0 && pipe2(output, O_CLOEXEC) == 0 && pipe2(errors, O_CLOEXEC) == 0 &&
           fcntl(input[1], F_SETFL, O_NONBLOCK) == 0;
  }
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  ~Pipes() {
    for (int* fd : {&input[0], &input[1], &output[0], &output[1], &errors[0], &errors[1]}) Close(*fd);
  }
};

// Milliseconds left until the deadline, at least 0.
int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Feeds the input and collects both outputs until the child closes them or the deadline passes.
void Exchange(Pipes& pipes, const std::string& input, ProgramRun& run, Clock::time_point deadline) {
  std::size_t sent = 0;
  if (input.empty()) Pipes::Close(pipes.input[1]);
  int* readEnds[2] = {&pipes.output[0], &pipes.errors[0]};
  std::string* texts[2] = {&run.output, &run.errors};
  while (pipes.output[0] >= 0 || pipes.errors[0] >= 0) {
    pollfd fds[3] = {{pipes.output[0], POLLIN, 0}, {pipes.errors[0], POLLIN, 0}, {pipes.input[1], POLLOUT, 0}};
    const int ready = poll(fds, 3, MillisecondsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return;  // the deadline passed
    if (pipes.input[1] >= 0 && fds[2].revents) {
      const ssize_t wrote = ::write(pipes.input[1], input.data() + sent, input.size() - sent);
      const bool retry = wrote < 0 && (errno == EAGAIN || errno == EINTR);
      if (wrote > 0) sent += static_cast<std::size_t>(wrote);
      if ((wrote <= 0 && !retry) || sent == input.size()) Pipes::Close(pipes.input[1]);
    }
    for (int i = 0; i < 2; ++i) {
      if (*readEnds[i] < 0 || !fds[i].revents) continue;
      char buffer[4096];
      const ssize_t got = ::read(*readEnds[i], buffer, sizeof buffer);
      if (got > 0)
        texts[i]->append(buffer, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EINTR)
        Pipes::Close(*readEnds[i]);
    }
  }
}

// Waits for the child until the deadline, then kills it; fills in how it ended.
void Reap(pid_t child, ProgramRun& run, Clock::time_point deadline) {
  int status = 0;
  pid_t done = 0;
  while ((done = waitpid(child, &status, WNOHANG)) == 0 && MillisecondsLeft(deadline) > 0) usleep(10000);
  if (done == 0) {
    kill(child, SIGKILL);
    run.timedOut = true;
    done = waitpid(child, &status, 0);
  }
  if (done != child) return;
  if (WIFEXITED(status) && !run.timedOut) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
}

}  // namespace

SpawnArguments::SpawnArguments(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments)
    : m_texts{program.string()} {
  m_texts.insert(m_texts.end(), arguments.begin(), arguments.end());
  for (std::string& text : m_texts) m_pointers.push_back(text.data());
  m_pointers.push_back(nullptr);
}

ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options) {
  ProgramRun run;
  Pipes pipes;
  if (!program.is_absolute() || !pipes.Open()) return run;
  const SpawnArguments argv(program, arguments);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes.input[0], 0);
  posix_spawn_file_actions_adddup2(&actions, pipes.output[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipes.errors[1], 2);
  if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv.argv()[0], &actions, nullptr, argv.argv(), environ);
  posix_spawn_file_actions_destroy(&actions);
  Pipes::Close(pipes.input[0]);
  Pipes::Close(pipes.output[1]);
  Pipes::Close(pipes.errors[1]);
  if (spawned != 0) return run;
  run.started = true;

  // A child that ends without reading its input must not end this process with SIGPIPE.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  const Clock::time_point deadline = Clock::now() + options.limit;
  Exchange(pipes, options.input, run, deadline);
  Pipes::Close(pipes.input[1]);
  sigaction(SIGPIPE, &previous, nullptr);
  Reap(child, run, deadline);
  return run;
}

int startSignalTarget(const std::filesystem::path& program, std::vector<std::string> arguments, bool ignoring,
                      const std::filesystem::path& folder) {
  std::filesystem::path started = program;
  if (ignoring) {
    arguments.insert(arguments.begin(), {"-c", "trap '' HUP INT TERM; exec \"$0\" \"$@\"", program.string()});
    started = "/bin/sh";
  }
  if (!started.is_absolute()) return -1;
  const SpawnArguments argv(started, arguments);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int descriptor : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null", O_RDWR, 0);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv.argv()[0], &actions, &attributes, argv.argv(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return spawned == 0 ? child : -1;
}

}  // namespace kvs::testing
