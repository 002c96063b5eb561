// Each benchmark's ratio to its anchor measured in the same run, printed as the counter "ratio".
#include "BenchRatio.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvs::bench {

namespace {

// Implementation notes: the library runs a benchmark a few times with growing iteration counts until
// one run is long enough, and every further repetition reuses that count. So the anchor's full-length
// runs are those with the largest iteration count recorded for it; shorter ones are the ramp-up.
struct AnchorRun {
  benchmark::IterationCount iterations;
  double secondsPerIteration;
};

using AnchorKey = std::pair<std::string, std::int64_t>;

std::map<AnchorKey, std::vector<AnchorRun>>& Anchors() {
  static std::map<AnchorKey, std::vector<AnchorRun>> anchors;
  return anchors;
}

AnchorKey KeyOf(const benchmark::State& state, const char* anchor) {
  return {anchor, state.range(0)};
}

// The median time per iteration of the anchor's full-length runs, 0 when it has none.
double AnchorSeconds(const std::vector<AnchorRun>& runs) {
  benchmark::IterationCount longest = 0;
  for (const AnchorRun& run : runs) longest = std::max(longest, run.iterations);
  std::vector<double> times;
  for (const AnchorRun& run : runs)
    if (run.iterations == longest) times.push_back(run.secondsPerIteration);
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  const std::size_t middle = times.size() / 2;
  return times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
}

}  // namespace

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

LoopClock::LoopClock() : m_start(ThreadCpuSeconds()) {}

double LoopClock::SecondsPerIteration(const benchmark::State& state) const {
  const auto iterations = std::max<benchmark::IterationCount>(state.iterations(), 1);
  return (ThreadCpuSeconds() - m_start) / double(iterations);
}

void ReportAnchor(benchmark::State& state, const LoopClock& clock, const char* anchor) {
  ReportAnchorTime(state, clock.SecondsPerIteration(state), anchor);
}

void ReportRatio(benchmark::State& state, const LoopClock& clock, const char* anchor) {
  ReportRatioTime(state, clock.SecondsPerIteration(state), anchor);
}

void ReportAnchorTime(benchmark::State& state, double secondsPerIteration, const char* anchor) {
  Anchors()[KeyOf(state, anchor)].push_back({state.iterations(), secondsPerIteration});
  state.counters["ratio"] = 1;
  state.SetLabel("anchor");
}

void ReportRatioTime(benchmark::State& state, double secondsPerIteration, const char* anchor) {
  const auto found = Anchors().find(KeyOf(state, anchor));
  const double anchorSeconds = found == Anchors().end() ? 0 : AnchorSeconds(found->second);
  if (anchorSeconds <= 0) {
    state.counters["ratio"] = 0;
    state.SetLabel(std::string("no ") + anchor + " in this run");
    return;
  }
  state.counters["ratio"] = secondsPerIteration / anchorSeconds;
  state.SetLabel(std::string("vs ") + anchor);
}

void ReportPairedTimes(benchmark::State& state, double secondsPerIteration, double anchorSecondsPerIteration,
                       const char* anchor, const char* note) {
  if (anchorSecondsPerIteration <= 0) {
    state.counters["ratio"] = 0;
    state.SetLabel(std::string(anchor) +
                   (anchorSecondsPerIteration < 0 ? " failed" : " took no measurable time"));
    return;
  }
  state.counters["ratio"] = secondsPerIteration / anchorSecondsPerIteration;
  state.SetLabel(std::string("vs ") + anchor + ", paired" +
                 (note ? std::string("; ") + note : std::string()));
}

void ReportPerItem(benchmark::State& state, double secondsPerIteration) {
  state.counters["ns_per_item"] =
      secondsPerIteration * 1e9 / double(std::max<std::int64_t>(state.range(0), 1));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The C heap's defaults (mallopt's manual): trim above 128 KiB, map blocks of 128 KiB and more, at most
// 65536 mapped blocks.
constexpr int kDefaultTrimThreshold = 128 * 1024;
constexpr int kDefaultMmapThreshold = 128 * 1024;
constexpr int kDefaultMmapMax = 65536;

WarmHeap::WarmHeap() {
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
}

WarmHeap::~WarmHeap() {
  mallopt(M_MMAP_MAX, kDefaultMmapMax);
  mallopt(M_MMAP_THRESHOLD, kDefaultMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
}

}  // namespace kvs::bench
