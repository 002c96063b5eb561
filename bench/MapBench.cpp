// Inserting into and looking up in KvsMap and KvsMapEx against std::unordered_map, on the same 64-bit keys.
#include "BenchRatio.h"

#include <KvsMap.h>
#include <benchmark/benchmark.h>
#include <kvstempl.h>

#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace {

// Distinct pseudo-random 64-bit keys (splitmix64 is a bijection, so distinct inputs stay distinct).
std::vector<std::int64_t> MakeKeys(std::int64_t count) {
  std::vector<std::int64_t> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (std::uint64_t i = 1; i <= std::uint64_t(count); ++i) {
    std::uint64_t z = i * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    keys.push_back(static_cast<std::int64_t>(z ^ (z >> 31)));
  }
  return keys;
}

using CoreMap = KvsMap<std::int64_t, std::int64_t, std::int64_t, std::int64_t>;
using CoreMapEx = KvsMapEx<std::int64_t, std::int64_t, std::int64_t, std::int64_t>;
using StdMap = std::unordered_map<std::int64_t, std::int64_t>;

void Put(CoreMap& map, std::int64_t key, std::int64_t value) {
  map.SetAt(key, value);
}
void Put(CoreMapEx& map, std::int64_t key, std::int64_t value) {
  map.SetAt(key, value);
}
void Put(StdMap& map, std::int64_t key, std::int64_t value) {
  map[key] = value;
}

bool Get(const CoreMap& map, std::int64_t key, std::int64_t& value) {
  return map.Lookup(key, value);
}
bool Get(const CoreMapEx& map, std::int64_t key, std::int64_t& value) {
  return map.Lookup(key, value);
}
bool Get(const StdMap& map, std::int64_t key, std::int64_t& value) {
  const auto it = map.find(key);
  if (it == map.end()) return false;
  value = it->second;
  return true;
}

// Every key looked up in a map that holds them all; the sum of the values found.
template <class Map>
void LookupAll(const Map& map, const std::vector<std::int64_t>& keys) {
  std::int64_t sum = 0;
  for (std::int64_t key : keys) {
    std::int64_t value = 0;
    if (Get(map, key, value)) sum += value;
  }
  benchmark::DoNotOptimize(sum);
}

// One fresh map filled with every key.
template <class Map>
void Fill(const std::vector<std::int64_t>& keys) {
  Map map;
  for (std::int64_t key : keys) Put(map, key, key);
  benchmark::DoNotOptimize(&map);
  benchmark::ClobberMemory();
}

// A fresh map per iteration, filled with every key, in a heap that keeps what the earlier iterations
// freed (after one untimed fill), so that no map pays for fresh memory.
template <class Map>
void Insert(benchmark::State& state) {
  const std::vector<std::int64_t> keys = MakeKeys(state.range(0));
  const kvs::bench::WarmHeap warm;
  Fill<Map>(keys);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) Fill<Map>(keys);
  // The standard map is the anchor; the others report their ratio to it, timed right after them.
  if constexpr (std::is_same_v<Map, StdMap>)
    kvs::bench::ReportAnchor(state);
  else
    kvs::bench::ReportPairedRatio(state, clock, "Insert<StdMap>", [&] { Fill<StdMap>(keys); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every key looked up in a map that holds them all. The anchor's map, for the paired ratio, is filled
// before the measured one: the order changes the measured lookups in small maps (up to a factor of two
// at 1e3 keys), and this one matches what the measured map gives in a benchmark of its own.
template <class Map>
void Lookup(benchmark::State& state) {
  const std::vector<std::int64_t> keys = MakeKeys(state.range(0));
  StdMap anchorMap;
  if constexpr (!std::is_same_v<Map, StdMap>)
    for (std::int64_t key : keys) Put(anchorMap, key, key);
  Map map;
  for (std::int64_t key : keys) Put(map, key, key);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) LookupAll(map, keys);
  if constexpr (std::is_same_v<Map, StdMap>)
    kvs::bench::ReportAnchor(state);
  else
    kvs::bench::ReportPairedRatio(state, clock, "Lookup<StdMap>", [&] { LookupAll(anchorMap, keys); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

#define KVS_MAP_BENCH(fn, Map) BENCHMARK_TEMPLATE(fn, Map)->RangeMultiplier(10)->Range(1000, 1000000)

// Each anchor is registered before what is compared with it, so it runs first.
KVS_MAP_BENCH(Insert, StdMap);
KVS_MAP_BENCH(Insert, CoreMap);
KVS_MAP_BENCH(Insert, CoreMapEx);
KVS_MAP_BENCH(Lookup, StdMap);
KVS_MAP_BENCH(Lookup, CoreMap);
KVS_MAP_BENCH(Lookup, CoreMapEx);

}  // namespace
