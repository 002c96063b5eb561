// Saving and reopening a drawing of custom entities (each carrying a TestShape with one line, "Width" and
// "Tag") against the same drawing of plain host lines, at 1e3, 1e4 and 1e5 entities. Each iteration times
// the custom drawing's operation, then the lines' (the anchor) right after it, so that both meet the same
// moment of a shared machine; only the saveAs or the readDwgFile is timed (making and deleting the
// reopened database is left out, and so is malloc's merging of the blocks the delete freed, which it would
// otherwise do in the next read's first large request, the other side's). The counter "ratio" is the
// custom entities' CPU time over the lines', "bytes" the size of the custom drawing's file (of the sized
// records' in their rows); items per second show the cost per entity. The counter "links" is how many
// work ids the gate's id link map held when the row ended: the objects of every drawing still open in the
// process, those of earlier rows included (a reopen row has closed its own drawing by then). A custom
// entity's read probes that map and the object manager's table of loaded objects at random keys, so its
// cost grows with what is open beside it, while a host line's does not: a reopen row gives a higher ratio
// after the save rows, whose drawings stay open, than when it runs alone.
//
// A reopen reads the file after its drawing was closed, as a user closes a drawing and opens it again: the
// work ids in the file are free, and each object takes its own back. Reading a copy of a drawing that
// stays open (OpenCustomCopy) is the other case: the open drawing holds those ids, and each object of the
// copy is given a fresh one.
//
// The sized-record rows (SaveSizedRecords, ReopenSizedRecords) do the same with host entities whose records
// have the custom entities' items and size but are filed as plain bytes (SizedRecordEntity.h): the share of
// the custom rows' ratio that the host's own filing of the larger records sets, whatever the gate does.
#include "BenchRatio.h"
#include "BenchSupport.h"
#include "CustomEntityDrawing.h"
#include "Managers/IdLinkMap.h"
#include "SizedRecordEntity.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <time.h>

namespace {

namespace fs = std::filesystem;
using kvs::bench::BenchFolder;

constexpr const char* kFolder = "kvs-custom-save-bench";

std::u16string Wide(const fs::path& path) {
  const std::string text = path.string();
  return std::u16string(text.begin(), text.end());
}

// Seconds on a clock: the calling thread's CPU time (its system calls included), or the wall time.
double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// What one operation took: CPU time, the row's measure (on a loaded machine the wall time mostly measures
// the other processes), and wall time, reported beside it. Negative when the operation failed.
struct Took {
  double cpu = -1;
  double wall = -1;
};

template <class Op>
Took Timed(Op op) {
  const double cpu = Seconds(CLOCK_THREAD_CPUTIME_ID);
  const double wall = Seconds(CLOCK_MONOTONIC);
  if (!op()) return {};
  return {Seconds(CLOCK_THREAD_CPUTIME_ID) - cpu, Seconds(CLOCK_MONOTONIC) - wall};
}

double FileSize(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  return error ? 0.0 : static_cast<double>(size);
}

// The drawings compared: custom entities, host lines (the anchor), host entities of the custom records'
// size.
enum class Kind { kCustom, kLines, kSized };

// One side of a pair: a drawing of count entities (made once per size and kept) and the file it is
// saved to.
struct Side {
  AcDbDatabase* db = nullptr;
  fs::path file;
  std::u16string path;
};

// Closes a database: its links and platform objects are forgotten and it is deleted. Then the blocks it
// freed are merged, which malloc would otherwise do in its next large request: the close's work stays out
// of the next timed read (of either side).
void CloseDatabase(AcDbDatabase*& db) {
  if (!db) return;
  gIdsManager.PurgeDatabase(db);
  delete db;
  db = nullptr;
  void* large = std::malloc(std::size_t(1) << 20);
  benchmark::DoNotOptimize(large);
  std::free(large);
}

// The drawings made so far, by kind and count; null once closed.
std::map<std::pair<Kind, std::int64_t>, AcDbDatabase*>& Drawings() {
  static std::map<std::pair<Kind, std::int64_t>, AcDbDatabase*> drawings;
  return drawings;
}

// Closes a drawing; the next side of its kind and count makes it again.
void CloseDrawing(Kind kind, std::int64_t count) {
  CloseDatabase(Drawings()[{kind, count}]);
}

AcDbDatabase* MakeDrawing(Kind kind, std::int64_t count) {
  switch (kind) {
    case Kind::kCustom:
      kvs::bench::PrepareCustomEntities();
      return kvs::bench::FilingDrawing(kvs::bench::NewCustomEntity, count);
    case Kind::kLines:
      return kvs::bench::FilingDrawing(kvs::bench::NewHostLine, count);
    case Kind::kSized:
      kvs::bench::PrepareSizedRecords();
      return kvs::bench::FilingDrawing(kvs::bench::NewSizedRecordEntity, count);
  }
  return nullptr;
}

const char* FileName(Kind kind) {
  return kind == Kind::kCustom ? "custom" : kind == Kind::kLines ? "lines" : "sized";
}

// The side of a kind and count; its drawing is made when there is none.
Side MakeSide(Kind kind, std::int64_t count) {
  AcDbDatabase*& db = Drawings()[{kind, count}];
  if (!db) db = MakeDrawing(kind, count);
  fs::create_directories(BenchFolder(kFolder));
  Side side{
      db, BenchFolder(kFolder) / (std::string(FileName(kind)) + "-" + std::to_string(count) + ".dwg"), {}};
  side.path = Wide(side.file);
  return side;
}

Took TimedSave(const Side& side) {
  return Timed([&] { return side.db->saveAs(side.path.c_str()) == Acad::eOk; });
}

// The readDwgFile of the side's file into a fresh database.
Took TimedReopen(const Side& side) {
  auto* copy = new AcDbDatabase(false, true);
  const Took took = Timed([&] { return copy->readDwgFile(side.path.c_str()) == Acad::eOk; });
  CloseDatabase(copy);
  return took;
}

// Runs op on the measured side (of the kind given), then on the lines side, each iteration; the measured
// side's CPU time is the row's time, "ratio" the CPU times' ratio and "wall_ratio" the wall times'.
// One untimed round first, so that the timed ones neither pay the first touch of fresh memory nor miss
// the file a reopen reads.
// With closeFirst, both drawings are closed after the untimed round's save, before op first runs.
template <class Op>
void Paired(benchmark::State& state, Kind kind, Op op, const char* anchor, const char* note,
            bool closeFirst = false) {
  const kvs::bench::WarmHeap warm;
  const std::int64_t count = state.range(0);
  const Side measured = MakeSide(kind, count);
  const Side lines = MakeSide(Kind::kLines, count);
  if (!measured.db || !lines.db) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  if (TimedSave(measured).cpu < 0 || TimedSave(lines).cpu < 0) {
    state.SkipWithError("the untimed round failed");
    return;
  }
  if (closeFirst) {
    CloseDrawing(kind, count);
    CloseDrawing(Kind::kLines, count);
  }
  if (op(measured).cpu < 0 || op(lines).cpu < 0) {
    state.SkipWithError("the untimed round failed");
    return;
  }
  Took measuredTotal{0, 0};
  Took linesTotal{0, 0};
  for (auto _ : state) {
    const Took measuredTook = op(measured);
    const Took linesTook = op(lines);
    if (measuredTook.cpu < 0 || linesTook.cpu < 0) {
      state.SkipWithError("saveAs or readDwgFile failed");
      return;
    }
    state.SetIterationTime(measuredTook.cpu);
    measuredTotal = {measuredTotal.cpu + measuredTook.cpu, measuredTotal.wall + measuredTook.wall};
    linesTotal = {linesTotal.cpu + linesTook.cpu, linesTotal.wall + linesTook.wall};
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["bytes"] = FileSize(measured.file);
  state.SetItemsProcessed(state.iterations() * count);
  kvs::bench::ReportPairedTimes(state, measuredTotal.cpu / iterations, linesTotal.cpu / iterations, anchor,
                                note);
  state.counters["wall_ratio"] = linesTotal.wall > 0 ? measuredTotal.wall / linesTotal.wall : 0;
  state.counters["links"] = static_cast<double>(gIdsManager.WorkIdCount());
}

// Saving: the custom entities' cost per entity is flat from 1e4 on, while the lines' falls with size: a
// file's fixed cost (making, flushing, opening it) weighs less in more lines. So the ratio grows with size.
constexpr const char* kSaveNote =
    "ratio grows with size: the lines' fixed cost per file spreads over more lines";
// Reading: the custom entities' cost per entity is about flat, while the lines' grows with size (their
// objects and records leave the processor's caches). So the ratio falls with size.
constexpr const char* kReadNote =
    "ratio falls with size: the lines' cost per line grows as they leave the caches";

// The sized records: what the host alone costs for records of the custom entities' size.
constexpr const char* kSizedNote = "host records of the custom entities' size, no platform work";

void SaveCustomEntities(benchmark::State& state) {
  Paired(state, Kind::kCustom, TimedSave, "SaveHostLines", kSaveNote);
}
void OpenCustomCopy(benchmark::State& state) {
  Paired(state, Kind::kCustom, TimedReopen, "OpenHostLinesCopy", kReadNote);
}
void ReopenCustomEntities(benchmark::State& state) {
  Paired(state, Kind::kCustom, TimedReopen, "ReopenHostLines", kReadNote, true);
}
void SaveSizedRecords(benchmark::State& state) {
  Paired(state, Kind::kSized, TimedSave, "SaveHostLines", kSizedNote);
}
void ReopenSizedRecords(benchmark::State& state) {
  Paired(state, Kind::kSized, TimedReopen, "ReopenHostLines", kSizedNote, true);
}

// Every row at 1e3, 1e4 and 1e5 entities, timed by its own clock.
void Sizes(benchmark::internal::Benchmark* row) {
  row->RangeMultiplier(10)->Range(1000, 100000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(SaveCustomEntities)->Apply(Sizes);
// Registered before the reopen, which closes the drawings.
BENCHMARK(OpenCustomCopy)->Apply(Sizes);
BENCHMARK(ReopenCustomEntities)->Apply(Sizes);
BENCHMARK(SaveSizedRecords)->Apply(Sizes);
BENCHMARK(ReopenSizedRecords)->Apply(Sizes);
