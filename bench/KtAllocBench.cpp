// Allocating and freeing through the KT allocator interface against malloc and free of the same sizes.
#include "BenchRatio.h"

#include <KvsMem.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// How many blocks the batch benchmarks keep alive before freeing them all.
constexpr std::size_t kBatch = 1000;

// The interface as the core reaches it (found once, through the module table).
IKtAllocator& Kt() {
  static IKtAllocator* const allocator = GetKtAllocator();
  return *allocator;
}

// One block of the argument's size allocated and freed at once.
void MallocFreeOnce(std::size_t size) {
  void* block = std::malloc(size);
  benchmark::DoNotOptimize(block);
  std::free(block);
}

void MallocFree(benchmark::State& state) {
  const auto size = std::size_t(state.range(0));
  for (auto _ : state) MallocFreeOnce(size);
  state.SetItemsProcessed(state.iterations());
  kvs::bench::ReportAnchor(state);
}

void KtAllocFree(benchmark::State& state) {
  const auto size = std::uint64_t(state.range(0));
  IKtAllocator& kt = Kt();
  const kvs::bench::LoopClock clock;
  for (auto _ : state) {
    void* block = kt.Alloc(size, __FILE__, __LINE__, 0);
    benchmark::DoNotOptimize(block);
    kt.Free(block, __FILE__, __LINE__, 0);
  }
  state.SetItemsProcessed(state.iterations());
  kvs::bench::ReportPairedRatio(state, clock, "MallocFree", [size] { MallocFreeOnce(size); });
}

// A batch of blocks of the argument's size allocated, then freed in allocation order: the pattern of a
// container's nodes, with many blocks live at once.
void MallocFreeBatchOnce(std::vector<void*>& blocks, std::size_t size) {
  for (void*& block : blocks) block = std::malloc(size);
  benchmark::DoNotOptimize(blocks.data());
  for (void* block : blocks) std::free(block);
}

void MallocFreeBatch(benchmark::State& state) {
  const auto size = std::size_t(state.range(0));
  std::vector<void*> blocks(kBatch);
  for (auto _ : state) MallocFreeBatchOnce(blocks, size);
  state.SetItemsProcessed(state.iterations() * std::int64_t(kBatch));
  kvs::bench::ReportAnchor(state);
}

void KtAllocFreeBatch(benchmark::State& state) {
  const auto size = std::uint64_t(state.range(0));
  IKtAllocator& kt = Kt();
  std::vector<void*> blocks(kBatch);
  const kvs::bench::LoopClock clock;
  for (auto _ : state) {
    for (void*& block : blocks) block = kt.Alloc(size, __FILE__, __LINE__, 0);
    benchmark::DoNotOptimize(blocks.data());
    for (void* block : blocks) kt.Free(block, __FILE__, __LINE__, 0);
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(kBatch));
  kvs::bench::ReportPairedRatio(state, clock, "MallocFreeBatch", [&] { MallocFreeBatchOnce(blocks, size); });
}

}  // namespace

// Each anchor is registered before what is compared with it, so it runs first.
BENCHMARK(MallocFree)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(KtAllocFree)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(MallocFreeBatch)->Arg(32)->Arg(256);
BENCHMARK(KtAllocFreeBatch)->Arg(32)->Arg(256);
