// The clock: fake under the test main (it moves only when a test or Sleep moves it), the system's in
// programs.
#include <Windows/Kernel.h>
#include <Windows/Testing/Clock.h>
#include <Windows/Testing/Testing.h>

#include <atomic>
#include <cerrno>
#include <ctime>

namespace kvs::testing {
namespace {

std::atomic<std::int64_t> gNow{kClockStart};

// The first use under the test main registers the reset that puts the clock back at its start.
void registerResetOnce() {
  static bool registered = false;
  if (registered || !active()) return;
  registered = true;
  registerReset(ResetOrder::Windows, "win.clock", [] { gNow = kClockStart; });
}

}  // namespace

std::int64_t Clock::now() const {
  registerResetOnce();
  return gNow;
}

void Clock::advance(std::uint32_t milliseconds) {
  registerResetOnce();
  gNow += milliseconds;
}

Clock& clock() {
  static Clock theClock;
  return theClock;
}

}  // namespace kvs::testing

DWORD GetTickCount() {
  if (kvs::testing::active()) return static_cast<DWORD>(kvs::testing::clock().now());
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

void Sleep(DWORD milliseconds) {
  if (kvs::testing::active()) {
    kvs::testing::clock().advance(milliseconds);
    return;
  }
  timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}
