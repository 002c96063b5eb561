// The gate module's load-time constructor and unload-time destructor: what the loader runs when the
// module is loaded and unloaded (the module table's LoadLibraryW and FreeLibrary), the global objects
// first and process attach after them, and the reverse at unload. Only the module targets compile it;
// tests that link the gate's objects call the same functions themselves.
#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ModuleObjects.h"

#include <dlfcn.h>

namespace {

// The module's own handle: its load address, as the module table hands it out.
HINSTANCE OwnHandle() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&OwnHandle), &info)) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void OnModuleLoad() {
  AttachModuleObjects();
  GateProcessAttach(OwnHandle());
}

__attribute__((destructor)) void OnModuleUnload() {
  GateProcessDetach();
  DetachModuleObjects();
}

}  // namespace
