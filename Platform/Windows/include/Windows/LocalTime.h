// The local date and time.
#pragma once

#include <Windows/Types.h>

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;      // 1 to 12
  WORD wDayOfWeek;  // 0 Sunday to 6 Saturday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// The current local time. Under the test main the fake clock's time taken as local time (the clock
// counts UTC, so tests see UTC); in programs the system's local time.
KVS_WINDOWS_API void GetLocalTime(SYSTEMTIME* time);
