// The geometry-list renderer over lists of 1e3 to 1e6 items, paired with a plain loop that emits the same
// primitives into the same recorder with fixed traits and no markers, run as many times right after. The
// renderer's cost per item should stay flat as the list grows: its "ratio" to the plain loop at the same size
// must not grow.
//
// The list mixes lines, arcs and four-segment polylines; every fourth item has style words of its own
// (a linetype code among three, so the line style records come from the cache), the others inherit the
// parent item's; half the items carry an element key into an override table of one record per ten
// items; opacities alternate between 100 and 50, so the transparency is set at every item; markers are
// on. Only the draw is timed. The recorder builds every record as usual but keeps none (a log of a
// million items would take gigabytes), so both loops pay the same recording cost and nothing grows.
#include <Host/AcDb.h>
#include <Host/Testing/GiRecorder.h>
#include <KvTyp/KvTyp.h>
#include <KvsHostBridge.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>

#include "BenchRatio.h"
#include "KVSEntity/KvGeometryRenderer.h"
#include "KVSHostGate/ModuleObjects.h"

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

// One draw's CPU time alone: what the previous draw left in the recorder (deviation questions) is cleared
// before the clock starts.
template <class Draw>
double DrawSeconds(kvs::testing::host::GiRecorder& recorder, Draw& draw) {
  recorder.clear();
  const double start = kvs::bench::ThreadCpuSeconds();
  draw();
  return kvs::bench::ThreadCpuSeconds() - start;
}

// The renderer's draws of the list of the state's size in the state's loop, then the plain loop's as
// many times right after, each into a world draw of a recorder that keeps no records, on the benchmark's
// drawing. One draw of each before the loop warms the caches and the heap (which keeps what is freed),
// so that the loops measure drawing, not first use.
void Renderer(benchmark::State& state) {
  const Workload& work = WorkloadOf(state.range(0));
  AcDbDatabase* db = Drawing();
  kvs::testing::host::GiRecorder recorder;
  recorder.setDatabase(db);
  recorder.setKeepRecords(false);
  AcGiWorldDraw& world = recorder.worldDraw();
  auto render = [&] {
    drawEntityGeometry(&world, work.list, kMarkers, kStandard, &work.overrides, nullptr, nullptr, db,
                       &work.parent, 1.0);
  };
  auto plain = [&] { DrawPlain(world, work.list); };
  const kvs::bench::WarmHeap warm;
  DrawSeconds(recorder, render);
  DrawSeconds(recorder, plain);
  double total = 0.0;
  for (auto _ : state) {
    const double took = DrawSeconds(recorder, render);
    state.SetIterationTime(took);
    total += took;
  }
  benchmark::DoNotOptimize(recorder.records().size());
  const double perIteration = total / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  kvs::bench::ReportPairedTimes(
      state, perIteration,
      kvs::bench::AnchorSecondsPerIteration(state, [&] { return DrawSeconds(recorder, plain); }), "PlainLoop",
      "the cost per item grows as the list outgrows the caches, the plain loop's alike");
  kvs::bench::ReportPerItem(state, perIteration);
}

}  // namespace

// The argument is the item count.
BENCHMARK(Renderer)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Renderer)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Renderer)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Renderer)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
