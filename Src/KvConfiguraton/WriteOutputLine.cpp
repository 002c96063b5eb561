// The one output channel of the tool's command-line mode.
#include "WriteOutputLine.h"

#include <KvsDebug.h>
#include <Windows/Console.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

HANDLE g_hStdOutput = nullptr;

namespace {
bool s_bLineOpen = false;
// Level of the tool's output traces on the monitor.
constexpr COLORREF kOutputTraceLevel = 190;
}  // namespace

void WriteOutputLine(const WCHAR* line) {
  TraceToDebugMonitorW(line, KVS_CATEGORY_TRACE, kOutputTraceLevel, __FILE__, __LINE__);
  if (!g_hStdOutput) {
    OutputDebugStringW(line);
    return;
  }
  const int length = lstrlenW(line);
  if (length > 0) s_bLineOpen = line[length - 1] != u'\n';
  DWORD written = 0;
  WriteConsoleW(g_hStdOutput, line, static_cast<DWORD>(length), &written, nullptr);
}

bool OutputLineOpen() {
  return s_bLineOpen;
}
