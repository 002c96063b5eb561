// The local time: the fake clock's under the test main, the system's in programs.
#include <Windows/LocalTime.h>

#include <Windows/Testing/Clock.h>
#include <Windows/Testing/Testing.h>

#include <chrono>
#include <ctime>

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  std::int64_t milliseconds = 0;
  std::tm parts{};
  if (kvs::testing::active()) {
    milliseconds = kvs::testing::clock().now();
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    // The fake time is split as UTC, so test results do not depend on the machine's time zone.
    gmtime_r(&seconds, &parts);
  } else {
    // Seconds and milliseconds both come from this single reading; two readings could straddle a
    // second and disagree.
    milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    localtime_r(&seconds, &parts);
  }
  // std::tm counts years from 1900 and months from 0, while SYSTEMTIME holds the full year and
  // months from 1. Weekdays start at Sunday as 0 in both.
  time->wYear = static_cast<WORD>(parts.tm_year + 1900);
  time->wMonth = static_cast<WORD>(parts.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  time->wDay = static_cast<WORD>(parts.tm_mday);
  time->wHour = static_cast<WORD>(parts.tm_hour);
  time->wMinute = static_cast<WORD>(parts.tm_min);
  time->wSecond = static_cast<WORD>(parts.tm_sec);
  // The part below a second: 1500 ms gives second 1 and 500 here.
  time->wMilliseconds = static_cast<WORD>(milliseconds % 1000);
}
