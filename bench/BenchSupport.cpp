// What the benchmarks share: a scratch folder per run and a program runner.
#include "BenchSupport.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

extern char** environ;

namespace kvs::bench {

namespace fs = std::filesystem;

namespace {

// Never destroyed: the removal at exit still reads it.
std::map<std::string, fs::path>& Folders() {
  static auto* folders = new std::map<std::string, fs::path>;
  return *folders;
}

void RemoveFolders() {
  // The error code overload does not throw on a file system error, so one folder that cannot be
  // removed does not stop the rest at exit.
  std::error_code ignored;
  for (const auto& [prefix, folder] : Folders()) fs::remove_all(folder, ignored);
}

}  // namespace

const fs::path& BenchFolder(const char* prefix) {
  auto& folders = Folders();
  const auto found = folders.find(prefix);
  if (found != folders.end()) return found->second;
  // Only the first prefix finds the map empty, so the removal is registered once for all folders.
  if (folders.empty()) std::atexit(RemoveFolders);
  // With pid 4321, "kvs-backup-bench" gives "kvs-backup-bench-4321" in the temp folder. The
  // reference stays valid as later prefixes are added, since map insertions do not move elements.
  return folders[prefix] = fs::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(getpid()));
}

int RunProgram(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  // The pointers borrow the caller's strings, which outlive the spawn. The list must hold at least
  // the program's path, which becomes argv[0].
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only descriptor 1 is redirected; the child's standard error still shows.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit code and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kvs::bench
