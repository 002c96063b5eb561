// Regenerating a model space of 1e5 custom entities, each carrying a TestShape with one line, beside
// regenerating 1e5 plain host lines through the same recorder, in one run; the counter "ratio" is the
// carriers' time over the lines'.
#include "BenchRatio.h"
#include "EntCvt/CEntCvt.h"
#include "KVSEntity/CKVSEntity2.h"
#include "KVSHostGate/ModuleObjects.h"
#include "kvsBaseObject/NewDbObjectForClass.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>
#include <KvxCtl/Testing/Samples.h>

#include <Host/AcDb.h>
#include <Host/AcDbCurves.h>
#include <Host/Testing/GiRecorder.h>

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr std::int64_t kCount = 100000;

// A drawing whose model space holds count entities made by make(i); made once per kind and never
// destroyed (the drawings outlive the benchmarks' statics).
template <class Make>
AcDbDatabase* Drawing(Make make) {
  auto* db = new AcDbDatabase(true, true);
  const AcDbObjectId space = db->modelSpaceId();
  for (std::int64_t i = 0; i < kCount; ++i) {
    AcDbEntity* entity = make(static_cast<double>(i));
    AcDbObjectId id;
    if (!entity || !AddToSpace(entity, id, space)) return nullptr;
    entity->close();
  }
  return db;
}

AcDbDatabase* Lines() {
  static AcDbDatabase* const made = Drawing([](double y) -> AcDbEntity* {
    return new AcDbLine(AcGePoint3d(0, y, 0), AcGePoint3d(20, y, 0));
  });
  return made;
}

// Custom entities as the document's add makes them, each carrying the gate's platform entity with a
// TestShape of one line (the carriers hold the platform objects).
AcDbDatabase* Carriers() {
  static AcDbDatabase* const made = [] {
    AttachModuleObjects(kModuleDataObjects);
    kvsDbObject::rxInit();
    return Drawing([](double y) -> AcDbEntity* {
      kvsDbObject* carrier = NewDbObjectForClass(kvs::testing::CLSID_TestShape);
      MObjPtr<CKvDbEntity> object(new CKvDbEntity);
      IKvObject* sink = nullptr;
      if (!carrier || FAILED(kvs::testing::createTestShapeSink(static_cast<IKvDbObject*>(object.p), &sink))) {
        delete carrier;
        return nullptr;
      }
      kvs::testing::testShapeOf(static_cast<IKvDbObject*>(object.p))
          ->covering()
          .Add(KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(0, y, 0), KvGePoint3d(20, y, 0))));
      static_cast<CKVSEntity2*>(carrier)->setDbObject(static_cast<IKvDbObject*>(object.p));
      return carrier;
    });
  }();
  return made;
}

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
  state.SetItemsProcessed(state.iterations() * kCount);
}

void RegenHostLines(benchmark::State& state) { Regen(state, Lines(), true); }
void RegenCarriers(benchmark::State& state) { Regen(state, Carriers(), false); }

}  // namespace

// The anchor is registered first, so it runs before what is compared with it; the argument is the
// entity count.
BENCHMARK(RegenHostLines)->Arg(kCount)->Unit(benchmark::kMillisecond);
BENCHMARK(RegenCarriers)->Arg(kCount)->Unit(benchmark::kMillisecond);
