// The alerts of the smart pointers: a debug-monitor line and, under a debugger, a break.
#include <KvsPtr.h>

#include <KvsDebug.h>
#include <Windows/Kernel.h>

bool KvsIsDebuggerAttached() {
  return IsDebuggerPresent() != FALSE;
}

void KvsPtrAlert(const WCHAR* text) {
  TraceToDebugMonitorW(text, KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, nullptr, 0);
  if (KvsIsDebuggerAttached()) DebugBreak();
}
