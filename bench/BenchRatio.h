// Each benchmark's ratio to its anchor measured in the same run, printed as the counter "ratio".
#pragma once

#include <benchmark/benchmark.h>

namespace kvs::bench {

// The calling thread's CPU time in seconds (user and system), which other processes on a shared core do
// not inflate as they do wall time.
double ThreadCpuSeconds();

// Times one benchmark loop in thread CPU time, the time the library reports by default. Made just
// before the loop; read once it ended.
class LoopClock {
 public:
  LoopClock();
  // CPU seconds since the clock was made, per iteration of the state's loop.
  double SecondsPerIteration(const benchmark::State& state) const;

 private:
  double m_start = 0;
};

// An anchor's own row, for its times: ratio 1 with the label "anchor". The rows compared with it run the
// anchor again right after their own loop (ReportPairedTimes, ReportPairedRatio).
void ReportAnchor(benchmark::State& state);

// Reports ratio = secondsPerIteration / anchorSecondsPerIteration, both measured by the caller in the same
// moment, labelled "vs <anchor>, paired" (0 with a note when the anchor took no time or failed).
// A note, when given, follows the label after "; " (why a cost per item grows with the size, say).
void ReportPairedTimes(benchmark::State& state, double secondsPerIteration, double anchorSecondsPerIteration,
                       const char* anchor, const char* note = nullptr);

// Reports ratio = this loop's time per iteration / the anchor operation's, the anchor run for as many
// iterations right after the loop (outside the library's timing), so that both are measured in the same
// moment of a shared machine whose speed drifts; labels the row "vs <anchor>, paired" (and the note, as
// ReportPairedTimes does).
template <class AnchorOp>
void ReportPairedRatio(benchmark::State& state, const LoopClock& clock, const char* anchor, AnchorOp&& anchorOp,
                       const char* note = nullptr) {
  const double seconds = clock.SecondsPerIteration(state);
  const LoopClock anchorClock;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) anchorOp();
  ReportPairedTimes(state, seconds, anchorClock.SecondsPerIteration(state), anchor, note);
}

// For an anchor that times its operation itself: runs once() (the operation's seconds, negative when it
// failed) for as many iterations as the state ran, right after the compared loop and outside the
// library's timing; answers the mean seconds per iteration, or -1 at the first failure. The answer goes
// to ReportPairedTimes.
template <class Once>
double AnchorSecondsPerIteration(const benchmark::State& state, Once&& once) {
  double seconds = 0;
  for (benchmark::IterationCount i = 0; i < state.iterations(); ++i) {
    const double took = once();
    if (took < 0) return -1;
    seconds += took;
  }
  return seconds / double(state.iterations() > 0 ? state.iterations() : 1);
}

// Sets the counter "ns_per_item" (the time per iteration over the state's first argument, its item count)
// and the items processed, so that the rows of one benchmark at several sizes show whether the cost of an
// item stays flat.
void ReportPerItem(benchmark::State& state, double secondsPerIteration);

// While it lives, the C heap keeps what is freed (no trimming, no blocks of their own mapped from the
// system), so that a container and its anchor, made afresh each iteration, both grow in memory the
// earlier iterations touched: neither pays the page faults of fresh memory, whichever way it grows.
// Made before the first iteration; the heap's default thresholds come back when it ends.
class WarmHeap {
 public:
  WarmHeap();
  ~WarmHeap();
  WarmHeap(const WarmHeap&) = delete;
  WarmHeap& operator=(const WarmHeap&) = delete;
};

}  // namespace kvs::bench
