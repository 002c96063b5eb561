// Refreshing platform entities from 1e4 host lines (syncEntity: the standard geometry object made or
// refreshed, the common properties taken) beside a plain loop that opens each line, converts it with
// GetEntityGeometry and closes it, run as many times right after; then a second syncEntity pass in
// the same refresh stamp, which opens nothing, against the same loop.
#include "BenchRatio.h"
#include "CustomEntityDrawing.h"

#include "EntCvt/CEntCvt.h"

#include <CKvDbEntity.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include <Host/AcDb.h>
#include <Host/AcDbSymbolTables.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::int64_t kSyncCount = 10000;

// The model space's entity ids, in order.
std::vector<AcDbObjectId> SpaceIds(AcDbDatabase* db) {
  std::vector<AcDbObjectId> ids;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, db->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return ids;
  AcDbBlockTableRecordIterator* raw = nullptr;
  AcDbBlockTableRecord::cast(object)->newIterator(raw);
  std::unique_ptr<AcDbBlockTableRecordIterator> iterator(raw);
  object->close();
  for (; iterator && !iterator->done(); iterator->step()) {
    AcDbObjectId id;
    iterator->getEntityId(id);
    ids.push_back(id);
  }
  return ids;
}

// A platform entity bound to each line.
struct SyncedLines {
  std::vector<AcDbObjectId> ids;
  std::vector<MObjPtr<CKvDbEntity>> entities;
};

const SyncedLines& TheLines() {
  static const auto* made = [] {
    // The id link map and the document manager that syncEntity reaches exist as in the loaded module.
    kvs::bench::PrepareCustomEntities();
    auto* lines = new SyncedLines;
    AcDbDatabase* db = kvs::bench::HostLinesDrawing(kSyncCount);
    if (!db) return lines;
    lines->ids = SpaceIds(db);
    for (const AcDbObjectId& id : lines->ids) {
      MObjPtr<CKvDbEntity> entity(new CKvDbEntity);
      entity->m_acadId = id;
      lines->entities.push_back(entity);
    }
    return lines;
  }();
  return *made;
}

bool SyncAll(const SyncedLines& lines) {
  bool ok = true;
  for (const MObjPtr<CKvDbEntity>& entity : lines.entities) ok = SUCCEEDED(entity->syncEntity(nullptr)) && ok;
  return ok;
}

// The anchor: each line opened, converted and closed.
void ConvertAll(const SyncedLines& lines) {
  std::int64_t converted = 0;
  for (const AcDbObjectId& id : lines.ids) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk) continue;
    KvsEntityGeometry geometry;
    if (CEntCvt::GetEntityGeometry(geometry, entity) == S_OK) ++converted;
    entity->close();
  }
  benchmark::DoNotOptimize(converted);
}

// Each iteration starts a new stamp, so every entity reads its line again. One untimed pass first makes
// the standard geometry objects, so that the loop measures the refresh.
void SyncEntityNewStamp(benchmark::State& state) {
  const SyncedLines& lines = TheLines();
  kvs::testing::kvtyp::objManager().bumpStamp();
  if (lines.entities.size() != std::size_t(kSyncCount) || !SyncAll(lines)) {
    state.SkipWithError("the lines could not be synced");
    return;
  }
  ConvertAll(lines);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) {
    kvs::testing::kvtyp::objManager().bumpStamp();
    SyncAll(lines);
  }
  kvs::bench::ReportPairedRatio(state, clock, "ConvertHostLines", [&] { ConvertAll(lines); });
}

// The same stamp throughout: every call answers at once.
void SyncEntitySameStamp(benchmark::State& state) {
  const SyncedLines& lines = TheLines();
  kvs::testing::kvtyp::objManager().bumpStamp();
  if (lines.entities.size() != std::size_t(kSyncCount) || !SyncAll(lines)) {
    state.SkipWithError("the lines could not be synced");
    return;
  }
  const kvs::bench::LoopClock clock;
  for (auto _ : state) SyncAll(lines);
  kvs::bench::ReportPairedRatio(state, clock, "ConvertHostLines", [&] { ConvertAll(lines); });
}

}  // namespace

BENCHMARK(SyncEntityNewStamp)->Unit(benchmark::kMillisecond);
BENCHMARK(SyncEntitySameStamp)->Unit(benchmark::kMillisecond);
