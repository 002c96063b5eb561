// Saving and reopening a drawing of 1e5 custom entities (each carrying a TestShape with one line,
// "Width" and "Tag") beside the same drawing of 1e5 plain host lines, in one run. Each side times the
// saveAs or the readDwgFile only (making and deleting the reopened database is left out); the counter
// "ratio" is the custom entities' time over the lines', "bytes" the size of the saved file.
#include "BenchRatio.h"
#include "BenchSupport.h"
#include "CustomEntityDrawing.h"
#include "Managers/IdLinkMap.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using kvs::bench::BenchFolder;
using kvs::bench::kFilingCount;

constexpr const char* kFolder = "kvs-custom-save-bench";

std::u16string Wide(const fs::path& path) {
  const std::string text = path.string();
  return std::u16string(text.begin(), text.end());
}

fs::path SavedPath(const char* name) { return BenchFolder(kFolder) / (std::string(name) + ".dwg"); }

double FileSize(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0.0 : static_cast<double>(size);
}

void Save(benchmark::State& state, AcDbDatabase* db, const char* name, bool anchor) {
  if (!db) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  fs::create_directories(BenchFolder(kFolder));
  const std::u16string path = Wide(SavedPath(name));
  double total = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const Acad::ErrorStatus status = db->saveAs(path.c_str());
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(took);
    total += took;
    if (status != Acad::eOk) {
      state.SkipWithError("saveAs failed");
      return;
    }
  }
  state.counters["bytes"] = FileSize(SavedPath(name));
  state.SetItemsProcessed(state.iterations() * kFilingCount);
  if (anchor)
    kvs::bench::ReportAnchorTime(state, total / double(state.iterations()), "SaveHostLines");
  else
    kvs::bench::ReportRatioTime(state, total / double(state.iterations()), "SaveHostLines");
}

// Reads the file its save benchmark wrote (saved once here when that one did not run). One untimed
// reopen first, so the timed ones do not pay the first touch of fresh memory.
void Reopen(benchmark::State& state, AcDbDatabase* db, const char* name, bool anchor) {
  if (!db) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  fs::create_directories(BenchFolder(kFolder));
  const std::u16string path = Wide(SavedPath(name));
  if (!fs::exists(SavedPath(name)) && db->saveAs(path.c_str()) != Acad::eOk) {
    state.SkipWithError("saveAs failed");
    return;
  }
  auto reopen = [&](double* seconds) {
    auto* copy = new AcDbDatabase(false, true);
    const Clock::time_point start = Clock::now();
    const Acad::ErrorStatus status = copy->readDwgFile(path.c_str());
    if (seconds) *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    gIdsManager.PurgeDatabase(copy);
    delete copy;
    return status;
  };
  if (reopen(nullptr) != Acad::eOk) {
    state.SkipWithError("readDwgFile failed");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    double took = 0;
    const Acad::ErrorStatus status = reopen(&took);
    state.SetIterationTime(took);
    total += took;
    if (status != Acad::eOk) {
      state.SkipWithError("readDwgFile failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kFilingCount);
  if (anchor)
    kvs::bench::ReportAnchorTime(state, total / double(state.iterations()), "ReopenHostLines");
  else
    kvs::bench::ReportRatioTime(state, total / double(state.iterations()), "ReopenHostLines");
}

void SaveHostLines(benchmark::State& state) { Save(state, kvs::bench::HostLinesDrawing(), "lines", true); }
void SaveCustomEntities(benchmark::State& state) {
  Save(state, kvs::bench::CustomEntitiesDrawing(), "custom", false);
}
void ReopenHostLines(benchmark::State& state) { Reopen(state, kvs::bench::HostLinesDrawing(), "lines", true); }
void ReopenCustomEntities(benchmark::State& state) {
  Reopen(state, kvs::bench::CustomEntitiesDrawing(), "custom", false);
}

}  // namespace

// Anchors first: each ratio uses the anchor measured earlier in the same run.
BENCHMARK(SaveHostLines)->Arg(kFilingCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveCustomEntities)->Arg(kFilingCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReopenHostLines)->Arg(kFilingCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(ReopenCustomEntities)->Arg(kFilingCount)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
