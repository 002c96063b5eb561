// The logged not-implemented notice of the interfaces' default bodies.
#include <KvsDefaults.h>

#include <cstdio>

HRESULT KvsLogNotImplemented(const char* iface, const char* method, const char* file, int line) {
  char text[512];
  std::snprintf(text, sizeof text, "Method %s::%s is not implemented", iface ? iface : "", method ? method : "");
  TraceToDebugMonitor(text, KVS_CATEGORY_TRACE, KVS_COLOUR_NOTIMPL_NOTICE, file, line);
  return E_NOTIMPL;
}
