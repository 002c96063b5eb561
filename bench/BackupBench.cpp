// Backup of a large standards database: the configuration tool's -backup beside the sqlite3 shell's
// ".backup" of the same file, each run as a program, one run of the benchmark binary.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchSupport.h"

namespace {

using kvs::bench::BenchFolder;
using kvs::bench::RunProgram;

namespace fs = std::filesystem;

constexpr const char* kFolder = "kvs-backup-bench";

constexpr std::int64_t kTargetBytes = 100ll << 20;
constexpr int kElementBytes = 16 << 10;

// The sample standards database grown to about 100 MB of elements, made once per run.
const fs::path& LargeDatabase() {
  static const fs::path path = [] {
    fs::create_directories(BenchFolder(kFolder));
    const fs::path file = BenchFolder(kFolder) / "standards.kvs";
    if (RunProgram({KVS_SEED_PATH, file.string()}) != 0) return fs::path();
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

// The wall time of one backup alone (removing the previous copy is left out); negative when it failed.
double BackupSeconds(const fs::path& database, bool throughTool) {
  const fs::path backup = BenchFolder(kFolder) / (throughTool ? "tool.bkp" : "shell.bkp");
  fs::remove(backup);
  const auto start = std::chrono::steady_clock::now();
  const int code =
      throughTool
          ? RunProgram({KVS_TOOL_PATH, "-backup", "/src:" + database.string(), "/dest:" + backup.string()})
          : RunProgram({KVS_SQLITE3_PATH, database.string(), ".backup '" + backup.string() + "'"});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return code == 0 ? seconds : -1;
}

// The tool's backups, then as many of the shell's (the anchor) right after. The argument is the
// database's target size in MiB.
void BM_BackupThroughTool(benchmark::State& state) {
  const fs::path& database = LargeDatabase();
  if (database.empty()) {
    state.SkipWithError("the sample database cannot be made");
    return;
  }
  double seconds = 0;
  for (auto _ : state) {
    const double took = BackupSeconds(database, true);
    if (took < 0) state.SkipWithError("the backup failed");
    seconds += std::max(took, 0.0);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(database)));
  kvs::bench::ReportPairedTimes(
      state, seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)),
      kvs::bench::AnchorSecondsPerIteration(state, [&] { return BackupSeconds(database, false); }),
      "sqlite3 .backup");
}

BENCHMARK(BM_BackupThroughTool)->Arg(kTargetBytes >> 20)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
