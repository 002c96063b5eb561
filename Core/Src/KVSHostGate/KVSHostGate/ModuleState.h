// The module-wide state behind the accessors of KVSHostGate/ModuleEntry.h, writable by the entry point.
#pragma once

#include <MFC/Afx.h>
#include <Windows/Types.h>

class AcRxObject;
struct IPropertySource;

struct ModuleState {
  bool attached = false;
  HINSTANCE instance = nullptr;
  CString folder;
  void* appId = nullptr;
  IPropertySource* propertySource = nullptr;
  bool convertTables = false;
  bool convertArcDimensions = false;
  // "DUMB_COMMANDS" holds the module's "table" command.
  bool dumbTableCommand = false;
  // The host's own class entries the old-data stubs replaced, put back at unload.
  AcRxObject* hostTableClass = nullptr;
  AcRxObject* hostArcDimensionClass = nullptr;
};

ModuleState& TheModuleState();
