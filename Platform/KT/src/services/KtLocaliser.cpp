// Resource modules, the dialog localiser and the command-record query.
#include <KT/KtServices.h>
#include <Windows/Dialogs.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "services/KtServicesState.h"

using kvs::standin::kt::ResourceModule;
using kvs::standin::kt::Services;

namespace {

// The module's file name without its folder, for the journal.
std::string ModuleFileName(HINSTANCE module) {
  WCHAR path[MAX_PATH * 4] = {};
  if (!GetModuleFileNameW(module, path, MAX_PATH * 4)) return "?";
  return std::filesystem::path(kvs::standin::ToUtf8(path)).filename().string();
}

}  // namespace

// A module is listed once: registering it again changes only its language and keeps its place in
// the order that DialogTemplateMinSize searches.
HRESULT KtRegisterResourceModule(HINSTANCE module, DWORD language) {
  if (!module) return E_INVALIDARG;
  std::vector<ResourceModule>& modules = Services().resourceModules;
  auto it = std::find_if(modules.begin(), modules.end(),
                         [&](const ResourceModule& m) { return m.module == module; });
  if (it == modules.end())
    modules.push_back({module, language});
  else
    it->language = language;
  char hex[16];
  // Language 1033 is journaled as 0x0409.
  std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(language));
  kvs::testing::record("kt.services", "resourceModule", ModuleFileName(module) + "|" + hex);
  return S_OK;
}

BOOL KtUnregisterResourceModule(HINSTANCE module) {
  std::vector<ResourceModule>& modules = Services().resourceModules;
  auto it = std::find_if(modules.begin(), modules.end(),
                         [&](const ResourceModule& m) { return m.module == module; });
  if (it == modules.end()) return FALSE;
  // Erasing in place keeps the search order of the remaining modules.
  modules.erase(it);
  return TRUE;
}

// Changes nothing in the window: it checks the handle and journals the dialog id.
BOOL KtLocaliseDialog(HWND window, UINT dialogId) {
  if (!IsWindow(window)) return FALSE;
  kvs::testing::record("kt.services", "localise", std::to_string(dialogId));
  return TRUE;
}

HRESULT kvs::standin::kt::DialogTemplateMinSize(UINT dialogId, BOOL width, LONG* size) {
  if (!size) return E_FAIL;
  *size = 0;
  const DialogResource* found = nullptr;
  // The first registered module that has the template wins, so registration order decides between
  // modules sharing a dialog id.
  for (const ResourceModule& registered : Services().resourceModules)
    if ((found = kvs::standin::FindDialogTemplate(registered.module, dialogId))) break;
  if (!found) found = kvs::standin::FindDialogTemplate(nullptr, dialogId);
  if (!found) return E_FAIL;
  // The template's size is in dialog units. Converting a rectangle at the origin makes the
  // differences of its edges the pixel width and height.
  const RECT place = kvs::standin::DialogUnitsToPixels(0, 0, found->cx, found->cy);
  *size = width ? place.right - place.left : place.bottom - place.top;
  return S_OK;
}

// The size is zeroed before the other checks, so a failed call leaves 0 there. Tests get only
// sizes given through setDialogMinSize, and an id without one fails; programs measure the dialog
// template instead.
HRESULT KtGetDialogMinSize(HWND page, UINT dialogId, BOOL width, LONG* size) {
  if (size) *size = 0;
  if (!IsWindow(page) || !size) return E_FAIL;
  if (!kvs::testing::active()) return kvs::standin::kt::DialogTemplateMinSize(dialogId, width, size);
  const auto& sizes = Services().dialogMinSizes;
  auto it = sizes.find(dialogId);
  if (it == sizes.end()) return E_FAIL;
  *size = width ? it->second.first : it->second.second;
  return S_OK;
}

// The record is not looked at: the answer is one flag for all records, true until a test changes
// it.
std::int32_t KtMustCopyCommandRecord(const void*) {
  return Services().copyCommandRecord ? 1 : 0;
}
