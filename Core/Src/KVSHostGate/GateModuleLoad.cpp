// The gate module's load-time constructor and unload-time destructor: what the loader runs when the
// module is loaded and unloaded (the module table's LoadLibraryW and FreeLibrary), the global objects
// first and process attach after them, and the reverse at unload. Only the module targets compile it;
// tests that link the gate's objects call the same functions themselves.
//
// Implementation notes: unloaded by the host, the module's destructor runs before its static objects
// are destroyed. A module the loader keeps until the process ends is different: the exit handlers
// destroy its static objects first, and only then does the loader run its destructor. An exit handler
// of the module's own, registered at load, notes that; the destructor then leaves everything alone.
#include "KVSHostGate/ModuleEntry.h"
#include "KVSHostGate/ModuleObjects.h"

#include <cstdlib>

#include <dlfcn.h>

namespace {

// The module's own handle: its load address, as the module table hands it out.
HINSTANCE OwnHandle() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<const void*>(&OwnHandle), &info)) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

// Set when the process's exit handlers reach the module's: its static objects are gone or going.
bool gExitHandlersRan = false;

void NoteExitHandlers() { gExitHandlersRan = true; }

__attribute__((constructor)) void OnModuleLoad() {
  // On unload the module's exit handlers run after its destructor, at process exit before it.
  std::atexit(&NoteExitHandlers);
  AttachModuleObjects();
  GateProcessAttach(OwnHandle());
}

__attribute__((destructor)) void OnModuleUnload() {
  if (gExitHandlersRan) return;
  GateProcessDetach();
  DetachModuleObjects();
}

}  // namespace
