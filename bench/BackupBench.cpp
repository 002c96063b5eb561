// Backup of a large standards database: the configuration tool's -backup beside the sqlite3 shell's
// ".backup" of the same file, each run as a program, one run of the benchmark binary.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kTargetBytes = 100ll << 20;
constexpr int kElementBytes = 16 << 10;

// Never destroyed: the cleanup at exit still needs it.
const fs::path& BenchFolder() {
  static const auto* folder =
      new fs::path(fs::temp_directory_path() / ("kvs-backup-bench-" + std::to_string(getpid())));
  return *folder;
}

int Run(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The sample standards database grown to about 100 MB of elements, made once per run.
const fs::path& LargeDatabase() {
  static const fs::path path = [] {
    fs::create_directories(BenchFolder());
    const fs::path file = BenchFolder() / "standards.kvs";
    if (Run({KVS_SEED_PATH, file.string()}) != 0) return fs::path();
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO elements(id, folder, name, kind, data, model_vost, modified) "
                       "VALUES (?1, 2, 'Bolt', 'bolt', 'd=6', ?2, 1)",
                       -1, &insert, nullptr);
    std::string model(kElementBytes, '\0');
    for (std::int64_t id = 0x100000; (id - 0x100000) * kElementBytes < kTargetBytes; ++id) {
      for (std::size_t i = 0; i < model.size(); i += 8) model[i] = static_cast<char>(id + i);
      sqlite3_bind_int64(insert, 1, id);
      sqlite3_bind_blob(insert, 2, model.data(), static_cast<int>(model.size()), SQLITE_STATIC);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return file;
  }();
  return path;
}

void Backup(benchmark::State& state, bool throughTool) {
  const fs::path& database = LargeDatabase();
  if (database.empty()) {
    state.SkipWithError("the sample database cannot be made");
    return;
  }
  const fs::path backup = BenchFolder() / (throughTool ? "tool.bkp" : "shell.bkp");
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(backup);
    state.ResumeTiming();
    const int code =
        throughTool ? Run({KVS_TOOL_PATH, "-backup", "/src:" + database.string(), "/dest:" + backup.string()})
                    : Run({KVS_SQLITE3_PATH, database.string(), ".backup '" + backup.string() + "'"});
    if (code != 0) state.SkipWithError("the backup failed");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(database)));
}

void BM_BackupThroughTool(benchmark::State& state) {
  Backup(state, true);
}
void BM_BackupThroughSqliteShell(benchmark::State& state) {
  Backup(state, false);
}
BENCHMARK(BM_BackupThroughTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BackupThroughSqliteShell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Removes the run's files when the binary ends.
struct Cleanup {
  ~Cleanup() {
    std::error_code ignored;
    fs::remove_all(BenchFolder(), ignored);
  }
} gCleanup;

}  // namespace
