// Linking and looking up work ids and host ids in the gate's id link map against a pair of
// std::unordered_map (work id -> host id, host id -> work id) holding the same pairs.
#include "BenchRatio.h"
#include "Managers/IdLinkMap.h"

#include <benchmark/benchmark.h>

#include <Host/AcDb.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

struct WorkIdHash {
  std::size_t operator()(const kvsWorkID& id) const noexcept { return KvsHashKey(id); }
};
using StdByWorkId = std::unordered_map<kvsWorkID, AcDbObjectId, WorkIdHash>;
using StdByHostId = std::unordered_map<AcDbObjectId, kvsWorkID>;

// The pairs of one size: host objects of a database without document, and fresh work ids. Made once per
// size and kept for the process (the host objects live in their database).
struct Pairs {
  std::vector<kvsWorkID> workIds;
  std::vector<AcDbObjectId> hostIds;
};

const Pairs& PairsOf(std::int64_t count) {
  static auto* made = new std::unordered_map<std::int64_t, Pairs>;
  static AcDbDatabase* database = new AcDbDatabase(true, true);
  Pairs& pairs = (*made)[count];
  if (!pairs.workIds.empty()) return pairs;
  pairs.workIds.resize(std::size_t(count));
  pairs.hostIds.resize(std::size_t(count));
  for (std::int64_t i = 0; i < count; ++i) {
    pairs.workIds[std::size_t(i)].Generate();
    auto* object = new AcDbObject;
    database->addAcDbObject(pairs.hostIds[std::size_t(i)], object);
    object->close();
  }
  return pairs;
}

// One fresh id link map with every pair linked.
void LinkAll(const Pairs& pairs) {
  IdLinkMap map;
  for (std::size_t i = 0; i < pairs.workIds.size(); ++i) map.Link(pairs.workIds[i], pairs.hostIds[i]);
  benchmark::DoNotOptimize(&map);
  benchmark::ClobberMemory();
}

// Two fresh standard maps with every pair entered both ways.
void EnterAll(const Pairs& pairs) {
  StdByWorkId byWorkId;
  StdByHostId byHostId;
  for (std::size_t i = 0; i < pairs.workIds.size(); ++i) {
    byWorkId.emplace(pairs.workIds[i], pairs.hostIds[i]);
    byHostId.emplace(pairs.hostIds[i], pairs.workIds[i]);
  }
  benchmark::DoNotOptimize(&byWorkId);
  benchmark::DoNotOptimize(&byHostId);
  benchmark::ClobberMemory();
}

// Fresh maps each iteration in a heap that keeps what the earlier iterations freed (after one untimed
// pass), so that neither side pays for fresh memory.
void IdLinkMapLink(benchmark::State& state) {
  const Pairs& pairs = PairsOf(state.range(0));
  const kvs::bench::WarmHeap warm;
  LinkAll(pairs);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) LinkAll(pairs);
  kvs::bench::ReportPairedRatio(state, clock, "StdMapsLink", [&] { EnterAll(pairs); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapsLink(benchmark::State& state) {
  const Pairs& pairs = PairsOf(state.range(0));
  const kvs::bench::WarmHeap warm;
  EnterAll(pairs);
  for (auto _ : state) EnterAll(pairs);
  kvs::bench::ReportAnchor(state);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Two standard maps holding every pair, one each way.
struct StdMaps {
  explicit StdMaps(const Pairs& pairs) {
    for (std::size_t i = 0; i < pairs.workIds.size(); ++i) {
      byWorkId.emplace(pairs.workIds[i], pairs.hostIds[i]);
      byHostId.emplace(pairs.hostIds[i], pairs.workIds[i]);
    }
  }
  StdByWorkId byWorkId;
  StdByHostId byHostId;
};

// Each pair looked up both ways in the standard maps.
void FindAll(const StdMaps& maps, const Pairs& pairs) {
  for (std::size_t i = 0; i < pairs.workIds.size(); ++i) {
    benchmark::DoNotOptimize(maps.byWorkId.find(pairs.workIds[i])->second);
    benchmark::DoNotOptimize(maps.byHostId.find(pairs.hostIds[i])->second);
  }
}

// Each pair looked up both ways.
void IdLinkMapLookup(benchmark::State& state) {
  const Pairs& pairs = PairsOf(state.range(0));
  const StdMaps anchorMaps(pairs);
  IdLinkMap map;
  for (std::size_t i = 0; i < pairs.workIds.size(); ++i) map.Link(pairs.workIds[i], pairs.hostIds[i]);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) {
    for (std::size_t i = 0; i < pairs.workIds.size(); ++i) {
      benchmark::DoNotOptimize(map.getIdByKvsId(pairs.workIds[i]));
      benchmark::DoNotOptimize(map.getKvsIdByAcadId(pairs.hostIds[i], false));
    }
  }
  kvs::bench::ReportPairedRatio(state, clock, "StdMapsLookup", [&] { FindAll(anchorMaps, pairs); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StdMapsLookup(benchmark::State& state) {
  const Pairs& pairs = PairsOf(state.range(0));
  const StdMaps maps(pairs);
  for (auto _ : state) FindAll(maps, pairs);
  kvs::bench::ReportAnchor(state);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

// Each anchor is registered before what is compared with it, so it runs first.
BENCHMARK(StdMapsLink)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(IdLinkMapLink)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(StdMapsLookup)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(IdLinkMapLookup)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
