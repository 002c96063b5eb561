// The module's entry: process attach and detach and the module state.
#include "KVSHostGate/ModuleEntry.h"

#include "Resources/GateStrings.h"

namespace {

struct ModuleState {
  HINSTANCE instance = nullptr;
  CString folder;
  void* appId = nullptr;
  IPropertySource* propertySource = nullptr;
  bool convertTables = false;
  bool convertArcDimensions = false;
};

ModuleState gState;

}  // namespace

void GateProcessAttach(HINSTANCE instance) { gState.instance = instance; }

void GateProcessDetach() { gState = ModuleState(); }

HINSTANCE GetModuleInstance() { return gState.instance; }
const CString& GetModuleFolder() { return gState.folder; }
void* GetApplicationId() { return gState.appId; }
IPropertySource* GetPropertySource() { return gState.propertySource; }
bool ConvertOldTables() { return gState.convertTables; }
bool ConvertOldArcDimensions() { return gState.convertArcDimensions; }

CString LoadModuleString(UINT id) {
  if (!gState.instance) return CString();
  return CString(kvs::gate::LoadGateString(gState.instance, id).c_str());
}
