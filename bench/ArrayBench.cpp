// Appending to the growable array against std::vector::push_back, for 32-bit values and 20-byte records.
#include "BenchRatio.h"

#include <KvsArray.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// A work-id-sized record: 16 bytes of id and a 32-bit index.
struct Record20 {
  std::uint32_t words[4];
  std::int32_t index;
};
static_assert(sizeof(Record20) == 20);

template <class T>
T MakeValue(std::int64_t i) {
  if constexpr (sizeof(T) == sizeof(std::int32_t)) {
    return static_cast<T>(i * 2654435761u);
  } else {
    const auto w = static_cast<std::uint32_t>(i);
    return T{{w, w ^ 0x9E3779B9u, w + 7, ~w}, static_cast<std::int32_t>(i)};
  }
}

template <class T>
std::vector<T> MakeValues(std::int64_t count) {
  std::vector<T> values;
  values.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) values.push_back(MakeValue<T>(i));
  return values;
}

// The anchor of each element type: std::vector::push_back of the same values.
template <class T>
const char* AnchorName() {
  return sizeof(T) == sizeof(std::int32_t) ? "VectorPushBack<int32_t>" : "VectorPushBack<Record20>";
}

// One fresh array filled by Add, as the benchmark's loop makes it.
template <class T>
void FillArray(const std::vector<T>& values) {
  KvsArray<T> array;
  for (const T& value : values) array.Add(value);
  benchmark::DoNotOptimize(array.GetData());
  benchmark::ClobberMemory();
}

// One fresh vector filled by push_back, as the anchor's loop makes it.
template <class T>
void FillVector(const std::vector<T>& values) {
  std::vector<T> vector;
  for (const T& value : values) vector.push_back(value);
  benchmark::DoNotOptimize(vector.data());
  benchmark::ClobberMemory();
}

// Both loops make their container afresh each iteration (nothing reserved) in a heap that keeps what
// they free, after one untimed fill: both grow in memory already touched.
template <class T>
void KvsArrayAppend(benchmark::State& state) {
  const std::vector<T> values = MakeValues<T>(state.range(0));
  const kvs::bench::WarmHeap warm;
  FillArray(values);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) FillArray(values);
  kvs::bench::ReportPairedRatio(state, clock, AnchorName<T>(), [&] { FillVector(values); });
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class T>
void VectorPushBack(benchmark::State& state) {
  const std::vector<T> values = MakeValues<T>(state.range(0));
  const kvs::bench::WarmHeap warm;
  FillVector(values);
  for (auto _ : state) FillVector(values);
  kvs::bench::ReportAnchor(state);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Each anchor is registered before what is compared with it, so it runs first.
BENCHMARK(VectorPushBack<std::int32_t>)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(KvsArrayAppend<std::int32_t>)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(VectorPushBack<Record20>)->RangeMultiplier(10)->Range(1000, 1000000);
BENCHMARK(KvsArrayAppend<Record20>)->RangeMultiplier(10)->Range(1000, 1000000);

}  // namespace
