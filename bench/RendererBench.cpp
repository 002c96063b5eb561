// The geometry-list renderer over lists of 1e3 to 1e6 items, beside a plain loop that emits the same
// primitives into the same recorder with fixed traits and no markers, in one run. The renderer's cost per
// item should stay flat as the list grows: its "ratio" to the plain loop at the same size must not grow.
//
// The list mixes lines, arcs and four-segment polylines; every fourth item has style words of its own
// (a linetype code among three, so the line style records come from the cache), the others inherit the
// parent item's; half the items carry an element key into an override table of one record per ten
// items; opacities alternate between 100 and 50, so the transparency is set at every item; markers are
// on. Only the draw is timed. The recorder builds every record as usual but keeps none (a log of a
// million items would take gigabytes), so both loops pay the same recording cost and nothing grows.
#include "BenchRatio.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "KVSHostGate/ModuleObjects.h"

#include <KvTyp/KvTyp.h>
#include <KvsHostBridge.h>

#include <Host/AcDb.h>
#include <Host/Testing/GiRecorder.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr DWORD kMarkers = 0x4;
constexpr KVS_STANDARD kStandard = 0x8000;
constexpr std::int32_t kPropertyElementKey = 256;
constexpr std::int32_t kPropertyOpacity = 259;

// Item i: a line, an arc or a four-segment polyline, in a grid cell of its own.
KvsEntityGeometry ItemOf(std::int64_t i) {
  const double x = static_cast<double>(i % 1000) * 4.0;
  const double y = static_cast<double>(i / 1000) * 4.0;
  KvsEntityGeometry item;
  switch (i % 3) {
    case 0: item = KvsEntityGeometry(KvGeLineSeg3d(KvGePoint3d(x, y, 0), KvGePoint3d(x + 3, y + 1, 0))); break;
    case 1: {
      const KvGeCircArc3d arc(KvGePoint3d(x + 1.5, y + 1.5, 0), KvGeVector3d::kZAxis, KvGeVector3d::kXAxis, 1.0,
                               0.0, 1.5);
      item = KvsEntityGeometry(arc);
      break;
    }
    default: {
      kvsPline3d polyline;
      polyline.addVertex(KvGePoint3d(x, y, 0), 0.0);
      polyline.addVertex(KvGePoint3d(x + 1, y, 0), 0.0);
      polyline.addVertex(KvGePoint3d(x + 1, y + 1, 0), 0.0);
      polyline.addVertex(KvGePoint3d(x + 2, y + 1, 0), 0.0);
      polyline.addVertex(KvGePoint3d(x + 2, y + 2, 0), 0.0);
      item = KvsEntityGeometry(polyline);
      break;
    }
  }
  if (i % 4 == 0) {
    item.setColor(0x00000001 + static_cast<DWORD>(i % 7));
    item.setLinetypeCode(static_cast<std::int32_t>(1 + i % 3));
    item.setLineWeight(25);
  }
  if (i % 2 == 0) item.setIProperty(kPropertyElementKey, static_cast<std::int32_t>(i / 10));
  item.setIProperty(kPropertyOpacity, i % 2 == 0 ? 100 : 50);
  return item;
}

struct Workload {
  kvsGeomEntArray list;
  KvsArray<KvElementOverride> overrides;
  KvsEntityGeometry parent;
};

// The list of n items and its override table, made once per size and kept for the run.
const Workload& WorkloadOf(std::int64_t n) {
  static std::map<std::int64_t, std::unique_ptr<Workload>> made;
  std::unique_ptr<Workload>& slot = made[n];
  if (slot) return *slot;
  slot = std::make_unique<Workload>();
  for (std::int64_t i = 0; i < n; ++i) slot->list.Add(ItemOf(i));
  for (std::int64_t key = 0; key < n / 10; ++key) {
    KvElementOverride record;
    record.key = static_cast<std::int32_t>(key);
    record.color = 0x00000005;
    record.flags = key % 2 == 0 ? KVS_ELEMENT_OVERRIDE_COLOR : 0;
    slot->overrides.Add(record);
  }
  slot->parent.setColor(0x00000003);
  slot->parent.setLinetypeCode(2);
  slot->parent.setLineWeight(35);
  return *slot;
}

// The module's data objects and a drawing for the line style records, made once for the run.
AcDbDatabase* Drawing() {
  static AcDbDatabase* db = [] {
    AttachModuleObjects(kModuleDataObjects);
    auto* made = new AcDbDatabase(true, true);
    acdbHostApplicationServices()->setWorkingDatabase(made);
    return made;
  }();
  return db;
}

// What the renderer emits for the list, without any of its trait work: fixed traits, no markers.
void DrawPlain(AcGiCommonDraw& draw, const kvsGeomEntArray& list) {
  AcGiGeometry& geometry = *draw.rawGeometry();
  for (int i = 0; i < list.GetSize(); ++i) {
    const KvsEntityGeometry& item = list[i];
    switch (item.geometryType()) {
      case KvsEntityGeometry::kLine: {
        const KvGeLineSeg3d& line = item.line();
        const AcGePoint3d points[2] = {kv2ac(line.startPoint()), kv2ac(line.endPoint())};
        geometry.polyline(2, points);
        break;
      }
      case KvsEntityGeometry::kCircArc: {
        const KvGeCircArc3d& arc = item.circarc();
        geometry.circularArc(kv2ac(arc.center()), arc.radius(), kv2ac(arc.normal()),
                             kv2ac(arc.startPoint() - arc.center()), arc.endAng() - arc.startAng());
        break;
      }
      case KvsEntityGeometry::kPolyline: {
        const kvsPline3d& polyline = item.polyline();
        for (int v = 0; v + 1 < polyline.numVerts(); ++v) {
          const AcGePoint3d points[2] = {kv2ac(polyline.vertexAt(v)), kv2ac(polyline.vertexAt(v + 1))};
          geometry.polyline(2, points);
        }
        break;
      }
      default: break;
    }
  }
}

// Runs draw over the list of the state's size, timing only the draw; seconds per iteration. One draw
// before the loop warms the caches and the heap, so that the loop measures drawing, not first use.
template <class Draw>
double TimeDraws(benchmark::State& state, kvs::testing::host::GiRecorder& recorder, Draw draw) {
  const kvs::bench::WarmHeap warm;
  draw();
  double total = 0.0;
  for (auto _ : state) {
    recorder.clear();  // what a draw leaves (deviation questions) goes before the clock starts
    const auto start = std::chrono::steady_clock::now();
    draw();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  benchmark::DoNotOptimize(recorder.records().size());
  return state.iterations() ? total / static_cast<double>(state.iterations()) : 0.0;
}

void ReportPerItem(benchmark::State& state, double perIteration) {
  state.counters["ns_per_item"] = perIteration * 1e9 / static_cast<double>(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// TimeDraws over a world draw of a recorder that keeps no records, on the benchmark's drawing.
template <class Draw>
double TimeWorldDraws(benchmark::State& state, Draw draw) {
  AcDbDatabase* db = Drawing();
  kvs::testing::host::GiRecorder recorder;
  recorder.setDatabase(db);
  recorder.setKeepRecords(false);
  AcGiWorldDraw& world = recorder.worldDraw();
  return TimeDraws(state, recorder, [&] { draw(world, db); });
}

void PlainLoop(benchmark::State& state) {
  const Workload& work = WorkloadOf(state.range(0));
  const double perIteration =
      TimeWorldDraws(state, [&](AcGiWorldDraw& draw, AcDbDatabase*) { DrawPlain(draw, work.list); });
  kvs::bench::ReportAnchorTime(state, perIteration, "PlainLoop");
  ReportPerItem(state, perIteration);
}

void Renderer(benchmark::State& state) {
  const Workload& work = WorkloadOf(state.range(0));
  const double perIteration = TimeWorldDraws(state, [&](AcGiWorldDraw& draw, AcDbDatabase* db) {
    drawEntityGeometry(&draw, work.list, kMarkers, kStandard, &work.overrides, nullptr, nullptr, db, &work.parent,
                       1.0);
  });
  kvs::bench::ReportRatioTime(state, perIteration, "PlainLoop");
  ReportPerItem(state, perIteration);
}

}  // namespace

// Each size's anchor runs just before the renderer at that size; the argument is the item count.
BENCHMARK(PlainLoop)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Renderer)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PlainLoop)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Renderer)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(PlainLoop)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Renderer)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(PlainLoop)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Renderer)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(2);
