// Backup and restore of a large standards database on a PostgreSQL server: the configuration tool's
// -backup and -restore beside pg_dump and pg_restore of the same database, each run as a program
// against the private test server, in one run of the benchmark binary.
#include <PgTestServer.h>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchSupport.h"

namespace {

using kvs::bench::BenchFolder;
using kvs::bench::RunProgram;

namespace fs = std::filesystem;

constexpr const char* kFolder = "kvs-pg-backup-bench";
using kvs::testing::PgTestServer;

constexpr std::int64_t kTargetBytes = 100ll << 20;
constexpr int kElementBytes = 16 << 10;

// Fills the elements table with rows of kElementBytes of model data that does not compress, in one
// transaction with bound binary values.
bool GrowElements(PgTestServer& server, const std::string& database) {
  const std::string port = std::to_string(server.Port());
  const char* keys[] = {"host", "port", "dbname", "user", nullptr};
  const char* values[] = {server.Host().c_str(), port.c_str(), database.c_str(), server.Superuser().c_str(),
                          nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  bool ok = PQstatus(conn) == CONNECTION_OK;
  auto command = [&](PGresult* result) {
    ok = ok && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
  };
  if (ok) command(PQexec(conn, "BEGIN"));
  std::string model(kElementBytes, '\0');
  std::uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (std::int64_t id = 0x100000; ok && (id - 0x100000) * kElementBytes < kTargetBytes; ++id) {
    for (char& c : model) {
      seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
      c = static_cast<char>(seed);
    }
    const std::string idText = std::to_string(id);
    const char* params[] = {idText.c_str(), model.data()};
    const int lengths[] = {0, kElementBytes};
    const int formats[] = {0, 1};
    command(PQexecParams(conn,
                         "INSERT INTO elements(id, folder, name, kind, data, model_vost, modified) "
                         "VALUES ($1, 2, 'Bolt', 'bolt', 'd=6', $2, 1)",
                         2, nullptr, params, lengths, formats, 0));
  }
  if (ok) command(PQexec(conn, "COMMIT"));
  if (ok) command(PQexec(conn, "VACUUM ANALYZE"));
  PQfinish(conn);
  return ok;
}

// The server, and the sample database grown to about 100 MB of elements, made once per run.
struct Setup {
  PgTestServer* server = nullptr;
  std::string database;  // "" when it cannot be made
};

const Setup& Large() {
  static const Setup setup = [] {
    Setup s;
    s.server = &PgTestServer::Get();
    fs::create_directories(BenchFolder(kFolder));
    if (!s.server->Running()) return s;
    const std::string name = s.server->FreshDatabase("standards");
    if (name.empty() || RunProgram({KVS_SEED_PATH, s.server->Path(name)}) != 0 || !GrowElements(*s.server, name))
      return s;
    s.database = name;
    return s;
  }();
  return setup;
}

// The setup, or null (the benchmark skipped) when the sample database cannot be made.
const Setup* Ready(benchmark::State& state) {
  const Setup& setup = Large();
  if (!setup.database.empty()) return &setup;
  state.SkipWithError(("the sample database cannot be made: " + setup.server->Failure()).c_str());
  return nullptr;
}

// The client programs' login arguments; the password comes from the server's password file.
std::vector<std::string> Login(const PgTestServer& server, const std::string& program) {
  return {server.Bin() + "/" + program,  "-h", server.Host(),      "-p",
          std::to_string(server.Port()), "-U", server.Superuser(), "-w"};
}

// The tool's backup of the server database into the file.
int ToolBackup(const PgTestServer& server, const std::string& database, const fs::path& file) {
  return RunProgram({KVS_TOOL_PATH, "-backup", "/src:" + server.Path(database), "/dest:" + file.string()});
}

// The uncompressed custom format: the tool's archive is not compressed either.
int PgDump(const PgTestServer& server, const std::string& database, const fs::path& file) {
  std::vector<std::string> arguments = Login(server, "pg_dump");
  arguments.insert(arguments.end(), {"-Fc", "-Z0", "-f", file.string(), "-d", database});
  return RunProgram(arguments);
}

int PgRestore(const PgTestServer& server, const std::string& database, const fs::path& file) {
  std::vector<std::string> arguments = Login(server, "pg_restore");
  arguments.insert(arguments.end(), {"--single-transaction", "--no-owner", "-d", database, file.string()});
  return RunProgram(arguments);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The wall time of one backup alone (removing the previous archive is left out); negative when it failed.
double BackupSeconds(const Setup& setup, bool throughTool) {
  const fs::path backup = BenchFolder(kFolder) / (throughTool ? "tool.bkp" : "pg_dump.bkp");
  fs::remove(backup);
  const auto start = std::chrono::steady_clock::now();
  const int code = throughTool ? ToolBackup(*setup.server, setup.database, backup)
                               : PgDump(*setup.server, setup.database, backup);
  const double seconds = SecondsSince(start);
  return code == 0 ? seconds : -1;
}

// The wall time of one restore of the archive into a new empty database alone (making, checking and
// dropping the database are left out); negative when it failed or restored another row count.
double RestoreSeconds(const Setup& setup, bool throughTool, const fs::path& backup) {
  PgTestServer& server = *setup.server;
  const std::string target = server.FreshDatabase(throughTool ? "tool_restore" : "pg_restore");
  const auto start = std::chrono::steady_clock::now();
  const int code =
      throughTool
          ? RunProgram({KVS_TOOL_PATH, "-restore", "/src:" + backup.string(), "/dest:" + server.Path(target)})
          : PgRestore(server, target, backup);
  const double seconds = SecondsSince(start);
  const bool whole = server.Sql(target, "SELECT count(*) FROM elements") ==
                     server.Sql(setup.database, "SELECT count(*) FROM elements");
  server.DropDatabase(target);
  return code == 0 && whole ? seconds : -1;
}

// Runs the tool's operation (seconds, negative when it failed) in the state's loop, then the server's own
// program's as many times right after, and reports the paired ratio.
template <class Once>
void RunPaired(benchmark::State& state, Once once, const char* anchor) {
  double seconds = 0;
  for (auto _ : state) {
    const double took = once(true);
    if (took < 0) state.SkipWithError("the tool failed");
    state.SetIterationTime(std::max(took, 0.0));
    seconds += std::max(took, 0.0);
  }
  state.SetBytesProcessed(state.iterations() * kTargetBytes);
  kvs::bench::ReportPairedTimes(
      state, seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)),
      kvs::bench::AnchorSecondsPerIteration(state, [&] { return once(false); }), anchor);
}

void BM_PgBackupThroughTool(benchmark::State& state) {
  const Setup* setup = Ready(state);
  if (!setup) return;
  RunPaired(
      state, [&](bool throughTool) { return BackupSeconds(*setup, throughTool); }, "pg_dump");
  const fs::path archive = BenchFolder(kFolder) / "tool.bkp";
  state.counters["archive_MB"] =
      static_cast<double>(fs::exists(archive) ? fs::file_size(archive) : 0) / (1 << 20);
}

// Each restore goes into a new empty database, from an archive made by the same side.
void BM_PgRestoreThroughTool(benchmark::State& state) {
  const Setup* setup = Ready(state);
  if (!setup) return;
  PgTestServer& server = *setup->server;
  const fs::path toolArchive = BenchFolder(kFolder) / "tool-restore.bkp";
  const fs::path dumpArchive = BenchFolder(kFolder) / "pg_dump-restore.bkp";
  if (ToolBackup(server, setup->database, toolArchive) != 0 ||
      PgDump(server, setup->database, dumpArchive) != 0) {
    state.SkipWithError("the backups to restore from failed");
    return;
  }
  RunPaired(
      state,
      [&](bool throughTool) {
        return RestoreSeconds(*setup, throughTool, throughTool ? toolArchive : dumpArchive);
      },
      "pg_restore");
}

// The argument is the target size in MiB.
#define KVS_PG_BENCH(fn) \
  BENCHMARK(fn)->Arg(kTargetBytes >> 20)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)
KVS_PG_BENCH(BM_PgBackupThroughTool);
KVS_PG_BENCH(BM_PgRestoreThroughTool);

}  // namespace
