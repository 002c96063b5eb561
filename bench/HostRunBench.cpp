// The headless host run on long scripts: the default output (what a user sees, shown line by line)
// beside the journal option (the whole journal printed once at the end) on the same script, each run as
// a program. The time per script line should stay flat as the script grows, and close to the journal's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchRatio.h"
#include "BenchSupport.h"

namespace {

using kvs::bench::BenchFolder;
using kvs::bench::RunProgram;

namespace fs = std::filesystem;

constexpr const char* kFolder = "kvs-hostrun-bench";

// A script of the given number of lines, each a platform command that prints one message.
fs::path Script(std::int64_t lines) {
  fs::create_directories(BenchFolder(kFolder));
  const fs::path file = BenchFolder(kFolder) / ("lines-" + std::to_string(lines) + ".scr");
  if (fs::exists(file)) return file;
  std::ofstream out(file, std::ios::binary);
  for (std::int64_t i = 0; i < lines; ++i) out << "KVDEMOMESSAGE\n";
  return file;
}

// The wall time of one run of the program on the script; negative when it failed.
double RunSeconds(const fs::path& script, bool journal) {
  std::vector<std::string> arguments = {KVS_HOST_PROGRAM_PATH};
  if (journal) arguments.push_back("--journal");
  arguments.push_back(script.string());
  const auto start = std::chrono::steady_clock::now();
  const int code = RunProgram(arguments);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return code == 0 ? seconds : -1;
}

// The default output's runs, then as many with the journal option (the anchor) right after. The
// argument is the script's line count; ns_per_item is the time per line.
void BM_HostRunDefaultOutput(benchmark::State& state) {
  const fs::path script = Script(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    const double took = RunSeconds(script, false);
    if (took < 0) state.SkipWithError("the run failed");
    seconds += std::max(took, 0.0);
    state.SetIterationTime(std::max(took, 0.0));
  }
  const double perRun = seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  kvs::bench::ReportPerItem(state, perRun);
  kvs::bench::ReportPairedTimes(
      state, perRun, kvs::bench::AnchorSecondsPerIteration(state, [&] { return RunSeconds(script, true); }),
      "--journal");
}

// The journal option alone, for its own time per line.
void BM_HostRunJournal(benchmark::State& state) {
  const fs::path script = Script(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    const double took = RunSeconds(script, true);
    if (took < 0) state.SkipWithError("the run failed");
    seconds += std::max(took, 0.0);
    state.SetIterationTime(std::max(took, 0.0));
  }
  kvs::bench::ReportPerItem(state, seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)));
  kvs::bench::ReportAnchor(state);
}

BENCHMARK(BM_HostRunJournal)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_HostRunDefaultOutput)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)
    ->UseManualTime()->Iterations(1);

}  // namespace
