// The platform-side module kvsplatform: starts the platform on a loaded gate, with the platform's
// expression parser loaded and its demo commands added as the platform's libraries do, and stops it. Journaled to "modules.kvsplatform" under test
// mode: "attach", "start <gate>", "stop <gate>", "palette refused <status>" (the demo palette not taken).
#include "DemoCommands.h"
#include "DemoPalette.h"

#include <KvTyp/Testing/KvTypTesting.h>
#include <KvsParser.h>
#include <Modules/ModuleExports.h>
#include <Modules/PlatformModule.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

const kvs::standin::modules::AttachRecord s_attach("kvsplatform");

// The gate's module name while the platform runs on it (empty when stopped), and the parser the
// platform loaded for the run.
std::u16string s_gate;
HMODULE s_parser = nullptr;

using StartupExport = void (*)();
using UnInitExport = HRESULT (*)();

template <class Function>
Function ExportOf(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kvsplatform: %s\n", message.c_str());
  return 1;
}

// Frees the parser the start loaded (after KVSUnInit, which releases the gate's parser core).
void FreeParser() {
  if (s_parser) FreeLibrary(std::exchange(s_parser, nullptr));
}

std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

}  // namespace

int KvsPlatformStart(const char16_t* gateModuleName) {
  if (!s_gate.empty()) return Fail("the platform is already started on " + kvs::standin::ToUtf8(s_gate));
  if (!gateModuleName || !*gateModuleName) return Fail("no gate module named");
  const std::string name = kvs::standin::ToUtf8(gateModuleName);
  const HMODULE gate = GetModuleHandleW(gateModuleName);
  if (!gate) return Fail("the gate module " + name + " is not loaded");
  auto init = ExportOf<StartupExport>(gate, "KVSInit");
  auto reinit = ExportOf<StartupExport>(gate, "KVSReInit");
  auto uninit = ExportOf<UnInitExport>(gate, "KVSUnInit");
  if (!init || !reinit || !uninit) return Fail("the module " + name + " lacks the platform start-up exports");

  // The gate registers its parser functions in KVSInit only when the parser is loaded.
  s_parser = LoadLibraryW(KVS_PARSER_MODULE);
  if (!s_parser) return Fail("the parser module " + kvs::standin::ToUtf8(KVS_PARSER_MODULE) + " could not be loaded");

  kvs::testing::record("modules.kvsplatform", "start", name);
  // The platform names its menu group, where the gate looks for its toolbars.
  kvs::testing::kvtyp::context().setName(61, KvsStringW(KVS_PLATFORM_MENU_NAME));
  init();
  // The platform's libraries add their commands between the two start-up calls.
  const HRESULT added = kvs::standin::platform::AddDemoCommands();
  if (FAILED(added)) {
    // A half-started platform is taken down again, so the caller has nothing to stop.
    uninit();
    FreeParser();
    return Fail("adding the platform commands through " + name + " failed " + Hex(added));
  }
  reinit();
  // A tool window of the platform's in a palette of the host, for the gate's palette commands; a gate
  // that takes no tabs leaves the run without it.
  const HRESULT palette = kvs::standin::platform::AddDemoPalette();
  if (FAILED(palette)) kvs::testing::record("modules.kvsplatform", "palette", "refused " + Hex(palette));
  s_gate = gateModuleName;
  return 0;
}

int KvsPlatformStop() {
  if (s_gate.empty()) return Fail("the platform is not started");
  const std::u16string gateName = std::exchange(s_gate, std::u16string());
  const std::string name = kvs::standin::ToUtf8(gateName);
  const HMODULE gate = GetModuleHandleW(gateName.c_str());
  auto uninit = gate ? ExportOf<UnInitExport>(gate, "KVSUnInit") : nullptr;
  if (!uninit) {
    kvs::standin::platform::DestroyDemoPalette();
    FreeParser();
    return Fail("the gate module " + name + " was unloaded before the platform stopped");
  }
  kvs::testing::record("modules.kvsplatform", "stop", name);
  const HRESULT result = uninit();
  kvs::standin::platform::DestroyDemoPalette();  // the gate let go of it in KVSUnInit
  FreeParser();
  if (FAILED(result)) return Fail("KVSUnInit of " + name + " failed " + Hex(result));
  return 0;
}
