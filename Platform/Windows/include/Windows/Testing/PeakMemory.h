// The rise of the process's peak resident memory while a step runs, for rows that bound what a
// hostile record may make the reader allocate.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace kvs::testing {

// A line "<name>: <n> kB" of the process's status, in kB; -1 when missing.
inline long StatusKiB(const char* name) {
  std::ifstream status("/proc/self/status");
  const std::string prefix = std::string(name) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  return -1;
}

// Resets the process's peak resident memory to the present; false when it cannot.
inline bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5" << std::flush;
  return clear.good() && StatusKiB("VmHWM") >= 0;
}

// How far the process's peak resident memory rose, in MiB, while use ran: a block of a claimed length,
// allocated and filled, shows as its size. The peak is reset to the present first, so what earlier rows
// reached does not hide it; where it cannot be reset, the lifetime peak is compared.
template <class F>
inline long PeakGrowthMiB(F&& use) {
  const bool reset = ResetPeak();
  const long resident = StatusKiB("VmRSS");
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  use();
  getrusage(RUSAGE_SELF, &after);
  if (reset && resident >= 0) return (StatusKiB("VmHWM") - resident) / 1024;
  return (after.ru_maxrss - before.ru_maxrss) / 1024;
}
}  // namespace kvs::testing
