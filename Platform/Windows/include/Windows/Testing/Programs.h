// Running another program from a test: by its absolute path and an argument vector, with standard
// input given and both outputs caught. Never included by the system's own code.
#pragma once

#include <Windows/Types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace kvs::testing {

// How a program ran.
struct ProgramRun {
  bool started = false;   // false when it could not be started (missing, not executable): exitCode stays -1
  int exitCode = -1;      // its exit code; -1 when it did not exit by itself
  int signal = 0;         // the signal that ended it; 0 when it exited
  bool timedOut = false;  // it was killed at the time limit
  std::string output;     // what it wrote on standard output
  std::string errors;     // what it wrote on standard error
};

struct ProgramOptions {
  std::string input;             // written to its standard input, which is closed after it
  std::filesystem::path folder;  // its working folder; empty: this process's (which is never changed)
  std::chrono::milliseconds limit = std::chrono::seconds(60);  // killed (SIGKILL) when still running then
};

// The argument vector posix_spawn takes: the program's path, the arguments, then a null.
class KVS_WINDOWS_API SpawnArguments {
 public:
  SpawnArguments(const std::filesystem::path& program, const std::vector<std::string>& arguments);
  SpawnArguments(const SpawnArguments&) = delete;
  SpawnArguments& operator=(const SpawnArguments&) = delete;
  char* const* argv() const { return m_pointers.data(); }

 private:
  std::vector<std::string> m_texts;
  std::vector<char*> m_pointers;
};

// Starts program (an absolute path: nothing is looked up on PATH; argv[0] is the path) with the
// arguments and this process's environment, feeds its input, collects both outputs until it ends and
// waits for it. Descriptors of this process other than the three are not inherited. A broken input pipe
// (the program ended without reading) is no failure of the run.
KVS_WINDOWS_API ProgramRun runProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                      const ProgramOptions& options = {});

// Starts program (an absolute path) with the arguments, its three standard streams on /dev/null and its
// working folder folder (when given), for a test that signals it: SIGINT, SIGTERM and SIGHUP start at
// their default actions, whatever this process does with them; ignoring: the program is started through
// /bin/sh with those three ignored, as under nohup. The child's process id, which the caller waits for;
// -1 when it could not be started.
KVS_WINDOWS_API int startSignalTarget(const std::filesystem::path& program, std::vector<std::string> arguments,
                                      bool ignoring, const std::filesystem::path& folder = {});

}  // namespace kvs::testing
