// The module's entry: process attach and detach and the module state.
#include "KVSHostGate/ModuleEntry.h"

#include "IGate/GateBuild.h"
#include "KVSEntity/KvDrawers.h"
#include "KVSHostGate/EntryPoint.h"
#include "KVSHostGate/ModuleState.h"
#include "Resources/GateStrings.h"

#include <Host/AcUiTab.h>
#include <MFC/AfxExtension.h>
#include <Windows/Kernel.h>

namespace {

// The longest module file name the attach reads.
constexpr DWORD kMaxModuleFileName = 520;

// The module's file name cut after its last separator; empty when it cannot be read.
CString ModuleFolder(HINSTANCE instance) {
  WCHAR fileName[kMaxModuleFileName + 1] = {};
  const DWORD length = GetModuleFileNameW(instance, fileName, kMaxModuleFileName);
  if (length == 0 || length >= kMaxModuleFileName) return CString();
  DWORD cut = length;
  while (cut > 0 && fileName[cut - 1] != u'\\' && fileName[cut - 1] != u'/') --cut;
  fileName[cut] = u'\0';
  return CString(fileName);
}

// The module's record in the MFC resource chain.
CAcExtensionModule& ExtensionModule() {
  static CAcExtensionModule module;
  return module;
}

}  // namespace

ModuleState& TheModuleState() {
  // A function-local static: the loader runs process attach before this file's own initialisers would.
  static ModuleState state;
  return state;
}

void GateProcessAttach(HINSTANCE instance) {
  ModuleState& state = TheModuleState();
  if (state.attached) return;
  OutputDebugStringW(u"KVSHOSTGATE.DLL process attach\n");
  state.attached = true;
  kvs::gate::RegisterGateResources(instance);
  ExtensionModule().Attach(instance);
  InitAcUiDLL();
  state.folder = ModuleFolder(instance);
  state.instance = instance;
}

void GateProcessDetach() {
  ModuleState& state = TheModuleState();
  if (!state.attached) return;
  if (ExtensionModule().Attached()) ExtensionModule().Detach();
  kvs::gate::UnregisterGateResources(state.instance);
  KvReleaseDrawerState();
  state = ModuleState();
  OutputDebugStringW(u"KVSHOSTGATE.DLL process detach\n");
}

HINSTANCE GetModuleInstance() { return TheModuleState().instance; }
const CString& GetModuleFolder() { return TheModuleState().folder; }
void* GetApplicationId() { return TheModuleState().appId; }
IPropertySource* GetPropertySource() { return TheModuleState().propertySource; }
bool ConvertOldTables() { return TheModuleState().convertTables; }
bool ConvertOldArcDimensions() { return TheModuleState().convertArcDimensions; }

CString LoadModuleString(UINT id) {
  const HINSTANCE instance = TheModuleState().instance;
  if (!instance) return CString();
  return CString(kvs::gate::LoadGateString(instance, id).c_str());
}

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message,
                                                                                   void* argument) {
  switch (message) {
    case AcRx::kInitAppMsg:
      OnInitApplication(argument);
      break;
    case AcRx::kUnloadAppMsg:
      OnUnloadApplication(argument);
      break;
    case AcRx::kLoadDwgMsg:
      OnLoadDrawing();
      break;
    case AcRx::kInitDialogMsg:
      OnInitOptionsDialog(argument);
      break;
    default:
      break;
  }
  return AcRx::kRetOK;
}

extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion() { return gGateApiVersion; }

// Kept for the platform's test tools; does nothing.
extern "C" __attribute__((visibility("default"))) void testAG_SD() {}
