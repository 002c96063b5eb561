// Regenerating a model space of custom entities (the filing benchmarks' drawing: each a TestShape with
// one line, "Width" and "Tag") beside regenerating as many plain host lines through the same recorder,
// the lines' loop run as many times right after; the counter "ratio" is the carriers' time over the
// lines'. The recorder builds every record and keeps none, so no log grows with the drawing. The
// instructions an entity costs are flat from 1e3 to 1e4 entities (1.3 % apart under callgrind); its time
// still grows with size, as the custom entities' drawing (hosts, platform objects, their geometry)
// outgrows the processor's caches, faster than the lines' drawing does.
#include "BenchRatio.h"
#include "CustomEntityDrawing.h"

#include <Host/AcDb.h>
#include <Host/Testing/GiRecorder.h>

#include <benchmark/benchmark.h>

namespace {

using kvs::testing::host::GiRecorder;

bool RegenOnce(AcDbDatabase* db, GiRecorder& recorder) {
  recorder.clear();
  const bool ok = kvs::testing::host::regen(db->modelSpaceId(), recorder) == Acad::eOk;
  benchmark::DoNotOptimize(recorder.records().size());
  return ok;
}

// One untimed regen of each drawing first, so that neither pays its first use in the loop.
void RegenCarriers(benchmark::State& state) {
  AcDbDatabase* carriers = kvs::bench::CustomEntitiesDrawing(state.range(0));
  AcDbDatabase* lines = kvs::bench::HostLinesDrawing(state.range(0));
  if (!carriers || !lines) {
    state.SkipWithError("the drawings could not be made");
    return;
  }
  GiRecorder recorder;
  recorder.setKeepRecords(false);
  if (!RegenOnce(carriers, recorder) || !RegenOnce(lines, recorder)) {
    state.SkipWithError("regen failed");
    return;
  }
  const kvs::bench::LoopClock clock;
  for (auto _ : state) RegenOnce(carriers, recorder);
  const double seconds = clock.SecondsPerIteration(state);
  kvs::bench::ReportPairedRatio(state, clock, "RegenHostLines", [&] { RegenOnce(lines, recorder); },
                                "per entity grows as the drawing outgrows the caches; instructions per entity flat");
  kvs::bench::ReportPerItem(state, seconds);
}

}  // namespace

// The argument is the entity count.
BENCHMARK(RegenCarriers)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
