// The module service: loads the modules of a table through the module table under a cookie, and
// frees exactly those again.
#include "services/KtModuleService.h"

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "services/KtServicesState.h"

namespace kvs::standin::kt {
namespace {

// Loads the modules named in a table and remembers under a cookie which loads succeeded, so that
// the matching unregistration frees those and no others. RegisterModules journals each row, tells
// the callback and stores the registration at the end; UnregisterModules takes it out by cookie
// and works from the stored list. A registration stays open until then or until Reset, and
// OpenRegistrations describes those still held.
std::string Flag(BOOL value) {
  return value ? "1" : "0";
}

// What became of one row: loaded, absent (an outside module), missing (a required one), or named
// only (registration without loading).
const char* RowState(const KtModuleEntry& row, BOOL load, HMODULE module) {
  if (!load) return "named";
  if (module) return "loaded";
  return row.required ? "missing" : "absent";
}

}  // namespace

// Allocated once and never deleted, so it stays usable during static destruction.
KtModuleService& KtModuleService::Instance() {
  static KtModuleService* service = new KtModuleService();
  return *service;
}

HRESULT KtModuleService::RegisterModules(std::uintptr_t* cookie, const KtModuleEntry* table,
                                         const WCHAR* folder, BOOL interactive, KtModuleCallback callback,
                                         BOOL load, BOOL force) {
  Services();  // the reset and end check are in place before the first registration
  if (cookie) *cookie = 0;
  if (!cookie || !table) return E_POINTER;
  // Counted up before use, so the first cookie is 1 and the 0 written on failure does not match
  // it. Calls rejected above use up no number.
  std::uintptr_t id = ++m_lastCookie;
  Registration registration;
  registration.folder = folder ? folder : u"";
  kvs::testing::record("kt.services", "registerModules",
                       std::to_string(id) + "|" + ToUtf8(registration.folder) + "|" + Flag(interactive) +
                           "|" + Flag(load) + "|" + Flag(force));
  bool complete = true;
  // A row with a null name ends the table.
  for (const KtModuleEntry* row = table; row->name; ++row) {
    HMODULE module = load ? LoadLibraryW(row->name) : nullptr;
    if (module) registration.loaded.emplace_back(row->name, module);
    // A missing required module does not stop the walk or undo earlier loads. The call then
    // returns S_FALSE, which still passes SUCCEEDED, and the cookie is valid and must be
    // unregistered.
    if (load && !module && row->required) complete = false;
    kvs::testing::record("kt.services", "module", ToUtf8(row->name) + "|" + RowState(*row, load, module));
    if (callback) callback(row->name, module ? TRUE : FALSE);
  }
  m_registrations[id] = std::move(registration);
  *cookie = id;
  return complete ? S_OK : S_FALSE;
}

HRESULT KtModuleService::UnregisterModules(std::uintptr_t cookie, const KtModuleEntry* table,
                                           BOOL interactive, KtModuleCallback callback, BOOL force) {
  // The table is only checked for null; what gets freed comes from the registration.
  if (!table) return E_POINTER;
  auto it = m_registrations.find(cookie);
  if (it == m_registrations.end()) {
    if (kvs::testing::active())
      kvs::testing::misuse("UnregisterModules: no registration has the cookie " + std::to_string(cookie));
    return E_INVALIDARG;
  }
  // Taken out of the map before anything is freed, so a callback that passes the same cookie again
  // finds no registration and cannot free the modules twice.
  Registration registration = std::move(it->second);
  m_registrations.erase(it);
  kvs::testing::record("kt.services", "unregisterModules",
                       std::to_string(cookie) + "|" + Flag(interactive) + "|" + Flag(force));
  // Reverse load order: later modules go before earlier ones they may rely on.
  for (auto module = registration.loaded.rbegin(); module != registration.loaded.rend(); ++module) {
    FreeLibrary(module->second);
    kvs::testing::record("kt.services", "free", ToUtf8(module->first));
    if (callback) callback(module->first.c_str(), TRUE);
  }
  return S_OK;
}

std::vector<std::string> KtModuleService::OpenRegistrations() const {
  std::vector<std::string> lines;
  for (const auto& [cookie, registration] : m_registrations)
    lines.push_back("module registration " + std::to_string(cookie) + " (" + ToUtf8(registration.folder) +
                    ") was never unregistered");
  return lines;
}

// Numbering restarts too, so the next registration gets cookie 1 again.
void KtModuleService::Reset() {
  m_registrations.clear();
  m_lastCookie = 0;
}

}  // namespace kvs::standin::kt

IKtModuleService* KtGetModuleService() {
  return &kvs::standin::kt::KtModuleService::Instance();
}
