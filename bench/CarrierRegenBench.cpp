// Regenerating a model space of 1e5 custom entities (the filing benchmarks' drawing: each a TestShape
// with one line, "Width" and "Tag") beside regenerating 1e5 plain host lines through the same recorder,
// in one run; the counter "ratio" is the carriers' time over the lines'.
#include "BenchRatio.h"
#include "CustomEntityDrawing.h"

#include <Host/AcDb.h>
#include <Host/Testing/GiRecorder.h>

#include <benchmark/benchmark.h>

namespace {

using kvs::bench::kFilingCount;

void Regen(benchmark::State& state, AcDbDatabase* db, bool anchor) {
  if (!db) {
    state.SkipWithError("the drawing could not be made");
    return;
  }
  kvs::testing::host::GiRecorder recorder;
  const kvs::bench::LoopClock clock;
  for (auto _ : state) {
    recorder.clear();
    if (kvs::testing::host::regen(db->modelSpaceId(), recorder) != Acad::eOk) state.SkipWithError("regen failed");
    benchmark::DoNotOptimize(recorder.records().size());
  }
  if (anchor)
    kvs::bench::ReportAnchor(state, clock, "RegenHostLines");
  else
    kvs::bench::ReportRatio(state, clock, "RegenHostLines");
  state.SetItemsProcessed(state.iterations() * kFilingCount);
}

void RegenHostLines(benchmark::State& state) { Regen(state, kvs::bench::HostLinesDrawing(), true); }
void RegenCarriers(benchmark::State& state) { Regen(state, kvs::bench::CustomEntitiesDrawing(), false); }

}  // namespace

// The anchor is registered first, so it runs before what is compared with it; the argument is the
// entity count.
BENCHMARK(RegenHostLines)->Arg(kFilingCount)->Unit(benchmark::kMillisecond);
BENCHMARK(RegenCarriers)->Arg(kFilingCount)->Unit(benchmark::kMillisecond);
