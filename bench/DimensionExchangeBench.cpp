// The exchange between host dimensions and platform dimension records: a platform dimension's record
// read from its host dimension and written back (KvDbDimension::get, then set) over 1e4 rotated
// dimensions of one drawing, against a walk that opens each dimension as often (for read, then for
// write) and reads its text, ten of its variables and its points through the host's getters. Opening or
// updating a drawing runs get and set once per dimension, so the ratio is what the exchange adds to
// opening and reading the dimensions at all.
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

// What a read through the host's getters takes from a dimension: its text, ten of its variables and its
// defining points.
struct Read {
  double scale, txt, asz, gap, exe, exo, lfac;
  int dec, tad, just;
  AcGePoint3d textPosition, line1, line2, dimLine;
};

Read ReadFrom(const AcDbRotatedDimension& dim) {
  ACHAR* text = dim.dimensionText();
  benchmark::DoNotOptimize(text);
  acutDelString(text);
  return {dim.dimscale(),     dim.dimtxt(),      dim.dimasz(),      dim.dimgap(),      dim.dimexe(),
          dim.dimexo(),       dim.dimlfac(),     dim.dimdec(),      dim.dimtad(),      dim.dimjust(),
          dim.textPosition(), dim.xLine1Point(), dim.xLine2Point(), dim.dimLinePoint()};
}

bool Same(const Read& a, const Read& b) {
  return a.scale == b.scale && a.txt == b.txt && a.asz == b.asz && a.gap == b.gap && a.exe == b.exe &&
         a.exo == b.exo && a.lfac == b.lfac && a.dec == b.dec && a.tad == b.tad && a.just == b.just &&
         a.textPosition == b.textPosition && a.line1 == b.line1 && a.line2 == b.line2 &&
         a.dimLine == b.dimLine;
}

// The exchange's opens without its work: each dimension opened for read and read through the host's
// getters, then opened for write and compared with what was read, as an update of an unchanged drawing
// finds nothing to write.
void ReadAndCompareAll(const Drawing& drawing) {
  for (const AcDbObjectId& id : drawing.ids) {
    AcDbRotatedDimension* dim = nullptr;
    if (acdbOpenObject(dim, id, AcDb::kForRead) != Acad::eOk) continue;
    const Read read = ReadFrom(*dim);
    dim->close();
    if (acdbOpenObject(dim, id, AcDb::kForWrite) != Acad::eOk) continue;
    benchmark::DoNotOptimize(Same(read, ReadFrom(*dim)));
    dim->close();
  }
}

// One untimed pass of each first: the records take the drawing's values and later writes find nothing
// that differs, as in an update of an unchanged drawing. The anchor runs as many times right after.
void DimensionGetSet(benchmark::State& state) {
  const Drawing& drawing = TheDrawing();
  ExchangeAll(drawing);
  ReadAndCompareAll(drawing);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) ExchangeAll(drawing);
  const double seconds = clock.SecondsPerIteration(state);
  kvs::bench::ReportPairedRatio(state, clock, "ReadAndCompare", [&] { ReadAndCompareAll(drawing); });
  kvs::bench::ReportPerItem(state, seconds);
}

}  // namespace

BENCHMARK(DimensionGetSet)->Arg(kDimensions)->Unit(benchmark::kMillisecond);
