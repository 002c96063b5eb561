// The hatch cache's reason to be: finding the host hatch of an unchanged hatch record (one map look-up
// and one record comparison) against building the host hatch again from the record, for 1e4 records of
// four 64-vertex loops each.
#include "BenchRatio.h"
#include "EntCvt/CEntCvt.h"
#include "KVSEntity/KvHatchCache.h"

#include <benchmark/benchmark.h>

#include <Host/AcDbHatch.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::int64_t kCount = 10000;
constexpr int kLoops = 4;
constexpr int kVertices = 64;

// Record i: four concentric closed 64-gons around a centre of its own, pattern ANSI31.
kvsHatch RecordOf(std::int64_t i) {
  const double cx = static_cast<double>(i % 100) * 10.0;
  const double cy = static_cast<double>(i / 100) * 10.0;
  kvsHatch hatch;
  for (int loop = 0; loop < kLoops; ++loop) {
    kvsPline3d contour;
    const double radius = 1.0 + loop;
    for (int v = 0; v < kVertices; ++v) {
      const double angle = 2.0 * 3.14159265358979323846 * v / kVertices;
      contour.addVertex(KvGePoint3d(cx + radius * std::cos(angle), cy + radius * std::sin(angle), 0.0), 0.0);
    }
    contour.setClosed(true);
    hatch.contours.Add(contour);
  }
  hatch.patternType = 1;
  hatch.patternName = KvsStringW(u"ANSI31");
  return hatch;
}

const std::vector<kvsHatch>& Records() {
  static const auto* made = [] {
    auto* list = new std::vector<kvsHatch>;
    list->reserve(std::size_t(kCount));
    for (std::int64_t i = 0; i < kCount; ++i) list->push_back(RecordOf(i));
    return list;
  }();
  return *made;
}

// What a draw costs without the cache: a new host hatch converted from each record.
void RebuildAll(const std::vector<kvsHatch>& list) {
  for (const kvsHatch& record : list) {
    std::unique_ptr<AcDbHatch> hatch(new AcDbHatch);
    CEntCvt::ConvertHatch(hatch.get(), record);
    benchmark::DoNotOptimize(hatch.get());
  }
}

// What it costs with the cache for an unchanged record: the look-up and the comparison (every find
// hits). The rebuild runs as many times right after.
void HatchCacheFind(benchmark::State& state) {
  const std::vector<kvsHatch>& list = Records();
  KvHatchCache* cache = nullptr;
  KvHatchCache::Create(&cache);
  for (std::int64_t i = 0; i < kCount; ++i) {
    auto* hatch = new AcDbHatch;
    CEntCvt::ConvertHatch(hatch, list[std::size_t(i)]);
    cache->insert(static_cast<std::int32_t>(i), list[std::size_t(i)], hatch, nullptr);
  }
  const kvs::bench::LoopClock clock;
  for (auto _ : state) {
    for (std::int64_t i = 0; i < kCount; ++i) {
      AcDbHatch* hatch = cache->find(static_cast<std::int32_t>(i), list[std::size_t(i)]);
      if (!hatch) state.SkipWithError("a miss");
      benchmark::DoNotOptimize(hatch);
    }
  }
  kvs::bench::ReportPairedRatio(state, clock, "HatchRebuild", [&] { RebuildAll(list); });
  state.SetItemsProcessed(state.iterations() * kCount);
  delete cache;
}

}  // namespace

// The argument is the record count.
BENCHMARK(HatchCacheFind)->Arg(kCount)->Unit(benchmark::kMillisecond);
