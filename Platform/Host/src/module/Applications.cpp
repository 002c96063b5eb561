// The host's application driver: loads application modules, sends their entry point the host's
// messages and keeps them in load order.
#include <Host/AcRxApp.h>
#include <Host/Testing/AppTesting.h>

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kvs::standin::host {

namespace {

// One loaded application; its address is its application id.
struct Application {
  // Compared exactly by FindNamed, case and path included, so one module named in two ways counts
  // as two applications.
  std::u16string name;
  // Null for an application registered directly with its entry point; unloadApplication then has
  // no library to free.
  HMODULE module = nullptr;
  AcRxEntryPointFunction entryPoint = nullptr;
};

// The list is allocated once and not deleted, so it stays usable while other statics are destroyed
// at exit. Holding the applications by unique_ptr keeps each address, and so each id, fixed when
// the vector grows.
std::vector<std::unique_ptr<Application>>& Applications() {
  static auto* applications = [] {
    auto* made = new std::vector<std::unique_ptr<Application>>();
    EnsureReset();
    // A test that leaves an application loaded: it is forgotten without messages (its module, if
    // any, is the module table's to free).
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.apps", [made] { made->clear(); });
    return made;
  }();
  return *applications;
}

// Compares addresses without dereferencing appId, so an id whose application is gone can still be
// passed in.
Application* Find(const void* appId) {
  for (const auto& application : Applications())
    if (application.get() == appId) return application.get();
  return nullptr;
}

Application* FindNamed(std::u16string_view name) {
  for (const auto& application : Applications())
    if (application->name == name) return application.get();
  return nullptr;
}

const char* MessageName(AcRx::AppMsgCode message) {
  switch (message) {
    case AcRx::kInitAppMsg: return "kInitAppMsg";
    case AcRx::kUnloadAppMsg: return "kUnloadAppMsg";
    case AcRx::kLoadDwgMsg: return "kLoadDwgMsg";
    case AcRx::kInitDialogMsg: return "kInitDialogMsg";
    default: return nullptr;
  }
}

// Journals before the call, so messages the entry point causes in turn are recorded after this
// one. A code that MessageName does not know, with the value 42 for instance, is recorded as
// "message 42". The application may unload itself during the call, so nothing reads it afterwards.
AcRx::AppRetCode Send(Application& application, AcRx::AppMsgCode message, void* argument) {
  const char* name = MessageName(message);
  kvs::testing::record("host.apps", name ? name : "message " + std::to_string(static_cast<int>(message)),
                       ToUtf8(application.name));
  return application.entryPoint(message, argument);
}

// The application joins the list before kInitAppMsg goes out, so its entry point can already be
// found by id or name while it initializes.
void* Register(std::u16string name, HMODULE module, AcRxEntryPointFunction entryPoint) {
  auto application = std::make_unique<Application>();
  application->name = std::move(name);
  application->module = module;
  application->entryPoint = entryPoint;
  Application* made = application.get();
  Applications().push_back(std::move(application));
  Send(*made, AcRx::kInitAppMsg, made);
  return made;
}

}  // namespace

void* loadApplication(std::u16string_view module) {
  // A name already loaded gives back its existing id, with no second LoadLibraryW and no second
  // kInitAppMsg.
  if (Application* loaded = FindNamed(module)) return loaded;
  // A string_view need not end in a null character, which LoadLibraryW requires.
  const std::u16string name(module);
  HMODULE handle = LoadLibraryW(name.c_str());
  if (!handle) return nullptr;
  // Through a plain function pointer type: the export's real type is the entry point's.
  auto entryPoint = reinterpret_cast<AcRxEntryPointFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(handle, "acrxEntryPoint")));
  if (!entryPoint) {
    // Gives back the reference LoadLibraryW took, since no Application will hold it.
    FreeLibrary(handle);
    return nullptr;
  }
  return Register(name, handle, entryPoint);
}

void* loadApplication(std::u16string_view name, AcRxEntryPointFunction entryPoint) {
  // Unlike the module overload, this one answers null for a name already loaded rather than its
  // id.
  if (!entryPoint || FindNamed(name)) return nullptr;
  return Register(std::u16string(name), nullptr, entryPoint);
}

bool unloadApplication(void* appId) {
  Application* application = Find(appId);
  if (!application) return false;
  // Sent while the application is still listed and its module still loaded, because the entry
  // point may be code in that module.
  Send(*application, AcRx::kUnloadAppMsg, appId);
  // The entry point may have unloaded applications itself: look the application up again.
  auto& applications = Applications();
  const auto found = std::find_if(applications.begin(), applications.end(),
                                  [appId](const auto& held) { return held.get() == appId; });
  if (found == applications.end()) return true;
  // The handle is copied out because erase destroys the Application that holds it.
  const HMODULE module = (*found)->module;
  applications.erase(found);
  if (module) FreeLibrary(module);
  return true;
}

// Only passes the message on: kUnloadAppMsg sent this way does not take the application off the
// list.
AcRx::AppRetCode sendApplicationMessage(void* appId, AcRx::AppMsgCode message, void* argument) {
  Application* application = Find(appId);
  if (!application) return AcRx::kRetError;
  return Send(*application, message, argument);
}

void sendLoadDwgMessage() {
  // An application loaded by an entry point during the pass is not in this snapshot and gets no
  // kLoadDwgMsg from it.
  std::vector<void*> ids;
  for (const auto& application : Applications()) ids.push_back(application.get());
  // Over a snapshot: an application unloaded by an earlier one's message is skipped.
  for (void* appId : ids)
    if (Application* application = Find(appId)) Send(*application, AcRx::kLoadDwgMsg, appId);
}

std::vector<LoadedApplication> loadedApplications() {
  std::vector<LoadedApplication> loaded;
  for (const auto& application : Applications())
    loaded.push_back({application.get(), application->name, application->module, application->entryPoint});
  return loaded;
}

}  // namespace kvs::standin::host

namespace kvs::testing::host {

void* loadApplication(std::u16string_view module) {
  void* appId = kvs::standin::host::loadApplication(module);
  if (!appId) kvs::testing::misuse("loadApplication: " + kvs::testing::text(module) + " did not load as an application");
  return appId;
}

void* loadApplication(std::u16string_view name, AcRxEntryPointFunction entryPoint) {
  void* appId = kvs::standin::host::loadApplication(name, entryPoint);
  if (!appId) kvs::testing::misuse("loadApplication: " + kvs::testing::text(name) + " is loaded or has no entry point");
  return appId;
}

void unloadApplication(void* appId) {
  if (!kvs::standin::host::unloadApplication(appId)) kvs::testing::misuse("unloadApplication of an application not loaded");
}

}  // namespace kvs::testing::host
