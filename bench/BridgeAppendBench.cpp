// Appending 1e5 lines to a drawing's model space with the event bridge attached as its database reactor
// (each line reported to the object manager, a work id linked for each) beside the same appends with no
// reactor attached, in one run. Each side times the appends only (making and deleting the drawing and
// forgetting the links are left out); the counter "ratio" is the bridge's time over the plain appends'.
#include "BenchRatio.h"
#include "EventsCaller/CEventsCaller.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Managers/IdLinkMap.h"

#include <benchmark/benchmark.h>

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>

#include <chrono>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kLines = 100000;

// The bridge and the id link map exist as in the loaded module.
void PrepareBridge() {
  static const bool prepared = [] {
    AttachModuleObjects(kModuleDataObjects);
    return true;
  }();
  (void)prepared;
}

// Appends the lines to the model space of a new drawing; the seconds the appends took, or a negative
// value when one failed.
double TimeAppends(bool bridge) {
  auto* db = new AcDbDatabase(true, true);
  if (bridge) db->addReactor(&gEventsCaller);
  double took = -1;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, db->modelSpaceId(), AcDb::kForWrite) == Acad::eOk) {
    auto* space = AcDbBlockTableRecord::cast(object);
    bool ok = space != nullptr;
    const Clock::time_point start = Clock::now();
    for (std::int64_t i = 0; ok && i < kLines; ++i) {
      const double y = static_cast<double>(i);
      auto* line = new AcDbLine(AcGePoint3d(0, y, 0), AcGePoint3d(20, y, 0));
      AcDbObjectId id;
      ok = space->appendAcDbEntity(id, line) == Acad::eOk;
      if (ok) line->close();
      else delete line;
    }
    if (ok) took = std::chrono::duration<double>(Clock::now() - start).count();
    object->close();
  }
  if (bridge) {
    db->removeReactor(&gEventsCaller);
    gIdsManager.PurgeDatabase(db);
  }
  delete db;
  return took;
}

void Append(benchmark::State& state, bool bridge) {
  PrepareBridge();
  // One untimed round first: the first drawing of a run pays for fresh heap pages the later ones reuse.
  if (TimeAppends(bridge) < 0) {
    state.SkipWithError("an append failed");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const double took = TimeAppends(bridge);
    if (took < 0) {
      state.SkipWithError("an append failed");
      return;
    }
    state.SetIterationTime(took);
    total += took;
  }
  state.SetItemsProcessed(state.iterations() * kLines);
  const double perIteration = total / double(state.iterations());
  if (bridge)
    kvs::bench::ReportRatioTime(state, perIteration, "AppendLinesPlain");
  else
    kvs::bench::ReportAnchorTime(state, perIteration, "AppendLinesPlain");
}

void AppendLinesPlain(benchmark::State& state) { Append(state, false); }
void AppendLinesWithBridge(benchmark::State& state) { Append(state, true); }

}  // namespace

BENCHMARK(AppendLinesPlain)->Arg(kLines)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(AppendLinesWithBridge)->Arg(kLines)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
