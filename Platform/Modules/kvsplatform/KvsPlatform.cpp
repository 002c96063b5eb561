// The platform-side module kvsplatform: starts and stops the platform on a loaded gate.
#include <Modules/ModuleExports.h>
#include <Modules/PlatformModule.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>

#include <cstdio>
#include <string>

namespace {

const kvs::standin::modules::AttachRecord s_attach("kvsplatform");

// The gate's module name while the platform runs on it; empty when stopped.
std::u16string s_gate;

template <class Function>
Function ExportOf(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kvsplatform: %s\n", message.c_str());
  return 1;
}

}  // namespace

int KvsPlatformStart(const char16_t* gateModuleName) {
  if (!s_gate.empty()) return Fail("the platform is already started on " + kvs::standin::ToUtf8(s_gate.c_str()));
  if (!gateModuleName || !*gateModuleName) return Fail("no gate module named");
  const std::string name = kvs::standin::ToUtf8(gateModuleName);
  const HMODULE gate = GetModuleHandleW(gateModuleName);
  if (!gate) return Fail("the gate module " + name + " is not loaded");
  auto init = ExportOf<void (*)()>(gate, "KVSInit");
  auto reinit = ExportOf<void (*)()>(gate, "KVSReInit");
  if (!init || !reinit || !GetProcAddress(gate, "KVSUnInit"))
    return Fail("the gate module " + name + " lacks the platform start-up exports");
  init();
  reinit();
  s_gate = gateModuleName;
  return 0;
}

int KvsPlatformStop() {
  if (s_gate.empty()) return Fail("the platform is not started");
  const std::string name = kvs::standin::ToUtf8(s_gate.c_str());
  const HMODULE gate = GetModuleHandleW(s_gate.c_str());
  s_gate.clear();
  if (!gate) return Fail("the gate module " + name + " was unloaded before the platform stopped");
  auto uninit = ExportOf<HRESULT (*)()>(gate, "KVSUnInit");
  if (!uninit) return Fail("the gate module " + name + " lacks KVSUnInit");
  const HRESULT result = uninit();
  if (FAILED(result)) return Fail("KVSUnInit of " + name + " failed");
  return 0;
}
