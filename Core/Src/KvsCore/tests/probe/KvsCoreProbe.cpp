// A loadable module over its own copy of the core library, for tests that need a fresh module: its
// switches are read from the kt.ini beside its file, and its monitor channels are its own.
#include <KvsDebug.h>
#include <KvsMem.h>

#define KVS_PROBE_EXPORT extern "C" __attribute__((visibility("default")))

KVS_PROBE_EXPORT DWORD ProbeReadKtIniFlags() { return ReadKtIniFlags(); }

KVS_PROBE_EXPORT bool ProbeIsAssertEnabled() { return IsAssertEnabled(); }

// The module's copies of the switches the container code reads, as bits.
KVS_PROBE_EXPORT DWORD ProbeUnitSwitches() {
  return (g_KvsMemSwitches.JumpArrOnAdd ? KVS_KTINI_JUMP_ARR_ON_ADD : 0) |
         (g_KvsMemSwitches.JumpArrOnRemove ? KVS_KTINI_JUMP_ARR_ON_REMOVE : 0) |
         (g_KvsMemSwitches.DefecateMem ? KVS_KTINI_DEFECATE_MEM : 0);
}

KVS_PROBE_EXPORT bool ProbeTrace(const char* text) {
  return TraceToDebugMonitor(text, KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, __LINE__);
}

KVS_PROBE_EXPORT bool ProbeTraceW(const WCHAR* text) {
  return TraceToDebugMonitorW(text, KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, __FILE__, __LINE__);
}

KVS_PROBE_EXPORT void ProbeReportError(HRESULT hr, const WCHAR* text) { ReportError(hr, text, __FILE__, __LINE__); }

KVS_PROBE_EXPORT void ProbeReportWarning(HRESULT hr, const WCHAR* text) {
  ReportWarning(hr, text, __FILE__, __LINE__);
}

KVS_PROBE_EXPORT void* ProbeMemAlloc(std::size_t size) { return KvsMemAlloc(size, __FILE__, __LINE__); }

KVS_PROBE_EXPORT void ProbeMemFree(void* block) { KvsMemFree(block, __FILE__, __LINE__); }
