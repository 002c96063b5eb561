// The module's entry: process attach and detach, the module-wide state that lives while the module is
// loaded, and the module's own string resources.
#pragma once

#include <Host/AcRxApp.h>
#include <MFC/Afx.h>
#include <Windows/Types.h>

struct IPropertySource;

// Process attach: writes "KVSHOSTGATE.DLL process attach\n" to the debugger output, joins the MFC
// resource chain as an extension module with instance as module and resource handle, initialises the
// host's UI library and keeps the instance handle and the module folder (the module's file name cut
// after its last separator). A second attach without a detach does nothing. The loaded module runs it
// from its load-time constructor; tests that link the gate's objects call it with any module handle.
void GateProcessAttach(HINSTANCE instance);
// Process detach: leaves the resource chain, forgets the module state and writes
// "KVSHOSTGATE.DLL process detach\n"; nothing without an attach.
void GateProcessDetach();

// The module's own handle; null while detached.
HINSTANCE GetModuleInstance();
// The module's folder, ending with a separator; empty while detached.
const CString& GetModuleFolder();
// The application id the host passed with kInitAppMsg; null before it.
void* GetApplicationId();
// The property source registered with the host's per-instance property sources at kInitAppMsg; null
// when the host refused it or it had no name.
IPropertySource* GetPropertySource();
// Whether old tables / old arc dimensions are converted, as decided at kInitAppMsg.
bool ConvertOldTables();
bool ConvertOldArcDimensions();

// The text of the module's string resource id in the resource language; empty when there is none.
CString LoadModuleString(UINT id);

// The host entry point: kInitAppMsg, kUnloadAppMsg and kLoadDwgMsg with the application id, kInitDialogMsg
// with the options dialog's tab-extension manager; every other message is ignored. Always kRetOK, also
// when a step inside failed.
extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message,
                                                                                   void* argument);
// The host's version query: the host SDK version the module is built against.
extern "C" __attribute__((visibility("default"))) int acrxGetApiVersion();
// Does nothing.
extern "C" __attribute__((visibility("default"))) void testAG_SD();
