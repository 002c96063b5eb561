// Applications the host loads: the messages of a module's entry point and the host's driver of them.
//
// Implementation notes: an application is an entry point ("acrxEntryPoint" of a module loaded through
// the module table, or a function linked into the program) with a host-made application id, an opaque
// pointer that stays unique while the application is loaded. The driver sends kInitAppMsg with that id
// when it loads the application and kUnloadAppMsg with it before it frees the module; kLoadDwgMsg goes
// to every loaded application, in load order, for each drawing the document manager opens or makes
// (after documentCreated, before documentActivated, with that drawing's database working for the
// message); kInitDialogMsg carries the options dialog's tab-extension manager (Host/AcUiTab.h). Each
// message sent is journaled to "host.apps" as "<message> <application name>"; answers are not looked at
// beyond being returned. The host reset forgets applications a test left loaded without messages.
#pragma once

#include <Host/AcBase.h>

#include <Windows/Types.h>

#include <string>
#include <string_view>
#include <vector>

namespace AcRx {

// The host's messages to an application's entry point.
enum AppMsgCode {
  kNullMsg = 0,
  kInitAppMsg = 1,
  kUnloadAppMsg = 2,
  kLoadDwgMsg = 3,
  kUnloadDwgMsg = 4,
  kInvkSubrMsg = 5,
  kCfgMsg = 6,
  kEndMsg = 7,
  kQuitMsg = 8,
  kSaveMsg = 9,
  kDependencyMsg = 10,
  kNoDependencyMsg = 11,
  kOleUnloadAppMsg = 12,
  kPreQuitMsg = 13,
  kInitDialogMsg = 14,
  kEndDialogMsg = 15,
  kSuspendMsg = 16,
};

// An entry point's answer.
enum AppRetCode {
  kRetOK = 0,
  kRetError = 3,
};

}  // namespace AcRx

// The entry point every application module exports as "acrxEntryPoint": the message and its argument
// (the application id for kInitAppMsg, kUnloadAppMsg and kLoadDwgMsg; the tab-extension manager for
// kInitDialogMsg).
using AcRxEntryPointFunction = AcRx::AppRetCode (*)(AcRx::AppMsgCode message, void* argument);

namespace kvs::standin::host {

// Loads a module by its Windows name or absolute path through the module table (LoadLibraryW),
// looks up "acrxEntryPoint" and, when both are there, registers the application under the module's
// name and sends it kInitAppMsg. Answers the application id; null when the module does not load or has
// no entry point (the module is freed again, nothing is sent). A module already loaded as an
// application answers its id again and sends nothing.
KVS_HOST_API void* loadApplication(std::u16string_view module);
// Registers an entry point linked into the program (no module) under a name and sends it kInitAppMsg.
// Answers the application id; null for a null entry point or a name already loaded.
KVS_HOST_API void* loadApplication(std::u16string_view name, AcRxEntryPointFunction entryPoint);
// Sends kUnloadAppMsg, forgets the application and frees its module (if it has one). False for an id
// that is not loaded.
KVS_HOST_API bool unloadApplication(void* appId);
// Sends one message with its argument to a loaded application and answers the entry point's code;
// kRetError (nothing sent) for an id that is not loaded.
KVS_HOST_API AcRx::AppRetCode sendApplicationMessage(void* appId, AcRx::AppMsgCode message, void* argument);
// Sends kLoadDwgMsg to every loaded application, in load order, each with its application id.
KVS_HOST_API void sendLoadDwgMessage();

// A loaded application.
struct LoadedApplication {
  void* appId;
  std::u16string name;  // the module name as given, or the linked entry point's name
  HMODULE module;       // null for a linked entry point
  AcRxEntryPointFunction entryPoint;
};
// The loaded applications in load order.
KVS_HOST_API std::vector<LoadedApplication> loadedApplications();

}  // namespace kvs::standin::host
