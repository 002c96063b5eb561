// Appending lines to a drawing's model space with the event bridge attached as its database reactor
// (each line reported to the object manager, a work id linked for each) against the same appends with no
// reactor attached, both in each iteration. Each side times the appends only (making and deleting the
// drawing and forgetting the links are left out); the counter "ratio" is the bridge's time over the plain
// appends' of the same iterations.
#include "BenchRatio.h"
#include "EventsCaller/CEventsCaller.h"
#include "KVSHostGate/ModuleObjects.h"
#include "Managers/IdLinkMap.h"
#include "GateObjects/kvsDbNoGraphicObject.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <benchmark/benchmark.h>

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbSymbolTables.h>

#include <chrono>
#include <cstdint>

namespace {

using Clock = std::chrono::steady_clock;

// The bridge, the id link map and the module's carrier classes exist as in the loaded module.
void PrepareBridge() {
  static const bool prepared = [] {
    AttachModuleObjects(kModuleDataObjects);
    kvsDbObject::rxInit();
    kvsDbNoGraphicObject::rxInit();
    RegisterModuleEntityClass(ModuleClass::kvsDbObject3dSolid);
    return true;
  }();
  (void)prepared;
}

// Appends count lines to the model space of a new drawing; the seconds the appends took, or a negative
// value when one failed.
double TimeAppends(bool bridge, std::int64_t count) {
  auto* db = new AcDbDatabase(true, true);
  if (bridge) db->addReactor(&gEventsCaller);
  double took = -1;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, db->modelSpaceId(), AcDb::kForWrite) == Acad::eOk) {
    auto* space = AcDbBlockTableRecord::cast(object);
    bool ok = space != nullptr;
    const Clock::time_point start = Clock::now();
    for (std::int64_t i = 0; ok && i < count; ++i) {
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

void AppendLinesWithBridge(benchmark::State& state) {
  PrepareBridge();
  const std::int64_t count = state.range(0);
  // Both sides grow in memory the earlier iterations freed; one untimed round of each first.
  const kvs::bench::WarmHeap warm;
  if (TimeAppends(true, count) < 0 || TimeAppends(false, count) < 0) {
    state.SkipWithError("an append failed");
    return;
  }
  double bridgeTotal = 0;
  double plainTotal = 0;
  for (auto _ : state) {
    const double bridge = TimeAppends(true, count);
    const double plain = TimeAppends(false, count);
    if (bridge < 0 || plain < 0) {
      state.SkipWithError("an append failed");
      return;
    }
    state.SetIterationTime(bridge);
    bridgeTotal += bridge;
    plainTotal += plain;
  }
  state.SetItemsProcessed(state.iterations() * count);
  const double iterations = double(state.iterations());
  // Both sides cost more per line in larger drawings: the host's object table and, with the bridge, the
  // id link tables outgrow the processor's caches.
  kvs::bench::ReportPairedTimes(state, bridgeTotal / iterations, plainTotal / iterations,
                                "AppendLinesPlain (per line grows as the id tables outgrow the caches)");
}

}  // namespace

// The same count of lines at each size (fewer iterations of the larger drawings).
BENCHMARK(AppendLinesWithBridge)->Arg(1000)->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AppendLinesWithBridge)->Arg(10000)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(AppendLinesWithBridge)->Arg(100000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
