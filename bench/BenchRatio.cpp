// Each benchmark's ratio to its anchor measured in the same run, printed as the counter "ratio".
#include "BenchRatio.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <string>

namespace kvs::bench {

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The clock has no stop: the span runs from here to whichever call of SecondsPerIteration reads
// it.
LoopClock::LoopClock() : m_start(ThreadCpuSeconds()) {}

double LoopClock::SecondsPerIteration(const benchmark::State& state) const {
  // At least 1, so that a state that ran no iterations does not divide by zero.
  const auto iterations = std::max<benchmark::IterationCount>(state.iterations(), 1);
  return (ThreadCpuSeconds() - m_start) / double(iterations);
}

void ReportAnchor(benchmark::State& state) {
  state.counters["ratio"] = 1;
  state.SetLabel("anchor");
}

void ReportPairedTimes(benchmark::State& state, double secondsPerIteration, double anchorSecondsPerIteration,
                       const char* anchor, const char* note) {
  // Nothing is divided by an anchor time of zero or less; its sign picks the label, so the -1 of
  // AnchorSecondsPerIteration reads as "failed".
  if (anchorSecondsPerIteration <= 0) {
    state.counters["ratio"] = 0;
    state.SetLabel(std::string(anchor) +
                   (anchorSecondsPerIteration < 0 ? " failed" : " took no measurable time"));
    return;
  }
  // For example, 0.006 s against an anchor's 0.002 s gives 3: above 1 is slower than the anchor.
  state.counters["ratio"] = secondsPerIteration / anchorSecondsPerIteration;
  state.SetLabel(std::string("vs ") + anchor + ", paired" +
                 (note ? std::string("; ") + note : std::string()));
}

void ReportPerItem(benchmark::State& state, double secondsPerIteration) {
  // For example, 0.002 s per iteration over 1000 items gives 2000 ns; a first argument of 0 counts
  // as one item.
  state.counters["ns_per_item"] =
      secondsPerIteration * 1e9 / double(std::max<std::int64_t>(state.range(0), 1));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The C heap's defaults (mallopt's manual): trim above 128 KiB, map blocks of 128 KiB and more, at most
// 65536 mapped blocks.
constexpr int kDefaultTrimThreshold = 128 * 1024;
constexpr int kDefaultMmapThreshold = 128 * 1024;
constexpr int kDefaultMmapMax = 65536;

// With no mapped blocks allowed, large requests come from the heap too, and a trim threshold of -1
// keeps its freed top from going back to the system. Both settings hold for the whole process.
WarmHeap::WarmHeap() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
}

// Sets the fixed defaults, not the values found at construction, so the first of two overlapping
// instances to end would switch the warm heap off for the other.
WarmHeap::~WarmHeap() {
  mallopt(M_MMAP_MAX, kDefaultMmapMax);
  mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
}

}  // namespace kvs::bench
