// The one output channel of the tool's command-line mode.
#include "WriteOutputLine.h"

#include <KvsDebug.h>
#include <Windows/Console.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

HANDLE g_hStdOutput = nullptr;

namespace {
// Level of the tool's output traces on the monitor.
constexpr COLORREF kOutputTraceLevel = 190;
}  // namespace

void WriteOutputLine(const WCHAR* line) {
  TraceToDebugMonitorW(line, KVS_CATEGORY_TRACE, kOutputTraceLevel, __FILE__, __LINE__);
  if (!g_hStdOutput) {
    OutputDebugStringW(line);
    return;
  }
  DWORD written = 0;
  WriteConsoleW(g_hStdOutput, line, static_cast<DWORD>(lstrlenW(line)), &written, nullptr);
}
