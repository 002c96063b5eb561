// The exchange between host dimensions and platform dimension records: a platform dimension's record
// read from its host dimension and written back (KvDbDimension::get, then set) over 1e4 rotated
// dimensions of one drawing, against a bare walk that opens each dimension for read and reads its text
// and ten of its variables through the host's getters. Opening or updating a drawing runs get and set
// once per dimension, so the ratio is what the exchange adds to reading the dimensions at all.
#include "BenchRatio.h"
#include "Dimensions/KvDbDimension.h"
#include "KVSHostGate/ModuleObjects.h"

#include <benchmark/benchmark.h>

#include <KvxCtl/KvStyleManagerPrototype.h>
#include <KvxCtl/Testing/DimensionDouble.h>

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbXdata.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int kDimensions = 10000;

class Styles final : public KvStyleManagerPrototype {};

// The drawing, made once and kept for the process: rotated dimension i on a grid of 100 × 100 cells,
// each with a platform dimension double whose record the exchange fills.
struct Drawing {
  AcDbDatabase* database = nullptr;
  std::vector<AcDbObjectId> ids;
  std::vector<IKvObject*> sinks;  // each held by its holder, which the drawing keeps
};

const Drawing& TheDrawing() {
  static const Drawing* made = [] {
    AttachModuleObjects(kModuleDataObjects);
    static Styles styles;
    gpKvStyleManager = &styles;
    auto* drawing = new Drawing;
    drawing->database = new AcDbDatabase(true, true);
    acdbHostApplicationServices()->setWorkingDatabase(drawing->database);
    AcDbObject* object = nullptr;
    acdbOpenObject(object, drawing->database->modelSpaceId(), AcDb::kForWrite);
    auto* space = AcDbBlockTableRecord::cast(object);
    for (int i = 0; i < kDimensions; ++i) {
      const double x = (i % 100) * 20.0, y = (i / 100) * 20.0;
      auto* dim = new AcDbRotatedDimension;
      dim->setXLine1Point(AcGePoint3d(x, y, 0));
      dim->setXLine2Point(AcGePoint3d(x + 10, y, 0));
      dim->setDimLinePoint(AcGePoint3d(x, y + 5, 0));
      AcDbObjectId id;
      space->appendAcDbEntity(id, dim);
      dim->close();
      drawing->ids.push_back(id);
      kvsWorkID workId;
      workId.Generate();
      kvs::testing::TestDimensionHolder* holder = nullptr;
      kvs::testing::makeTestDimension(workId, &holder);
      drawing->sinks.push_back(static_cast<IKvEntity*>(holder->dimension()));
    }
    space->close();
    return drawing;
  }();
  return *made;
}

// Each dimension read into its record and the record written back.
void ExchangeAll(const Drawing& drawing) {
  for (std::size_t i = 0; i < drawing.ids.size(); ++i) {
    AcDbDimension* dim = nullptr;
    if (acdbOpenObject(dim, drawing.ids[i], AcDb::kForRead) != Acad::eOk) continue;
    benchmark::DoNotOptimize(KvDbDimension::get(drawing.sinks[i], dim));
    dim->close();
    if (acdbOpenObject(dim, drawing.ids[i], AcDb::kForWrite) != Acad::eOk) continue;
    benchmark::DoNotOptimize(KvDbDimension::set(dim, drawing.sinks[i]));
    dim->close();
  }
}

// Each dimension's text and ten of its variables read through the host's getters.
void ReadAll(const Drawing& drawing) {
  for (const AcDbObjectId& id : drawing.ids) {
    AcDbDimension* dim = nullptr;
    if (acdbOpenObject(dim, id, AcDb::kForRead) != Acad::eOk) continue;
    ACHAR* text = dim->dimensionText();
    benchmark::DoNotOptimize(text);
    acutDelString(text);
    benchmark::DoNotOptimize(dim->dimscale());
    benchmark::DoNotOptimize(dim->dimtxt());
    benchmark::DoNotOptimize(dim->dimasz());
    benchmark::DoNotOptimize(dim->dimgap());
    benchmark::DoNotOptimize(dim->dimexe());
    benchmark::DoNotOptimize(dim->dimexo());
    benchmark::DoNotOptimize(dim->dimlfac());
    benchmark::DoNotOptimize(dim->dimdec());
    benchmark::DoNotOptimize(dim->dimtad());
    benchmark::DoNotOptimize(dim->dimjust());
    dim->close();
  }
}

void BareDimensionWalk(benchmark::State& state) {
  const Drawing& drawing = TheDrawing();
  ReadAll(drawing);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) ReadAll(drawing);
  kvs::bench::ReportAnchor(state, clock, "BareDimensionWalk");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One untimed pass first: the records take the drawing's values and later writes find nothing that
// differs, as in an update of an unchanged drawing.
void DimensionGetSet(benchmark::State& state) {
  const Drawing& drawing = TheDrawing();
  ExchangeAll(drawing);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) ExchangeAll(drawing);
  kvs::bench::ReportRatio(state, clock, "BareDimensionWalk");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// The anchor is registered first, so it runs first.
BENCHMARK(BareDimensionWalk)->Arg(kDimensions)->Unit(benchmark::kMillisecond);
BENCHMARK(DimensionGetSet)->Arg(kDimensions)->Unit(benchmark::kMillisecond);
