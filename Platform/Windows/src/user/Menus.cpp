// Menus as lists of items, and each window's system menu.
#include <Windows/WindowPos.h>

#include <Windows/Testing/Testing.h>

#include "user/WindowRegistry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using kvs::standin::Window;
using kvs::standin::WindowRegistry;

namespace {

struct MenuItem {
  UINT flags = 0;
  UINT_PTR id = 0;
  std::u16string text;
};

struct Menus {
  std::map<HMENU, std::vector<MenuItem>> items;
  std::uintptr_t last = 0;
};

Menus& State() {
  static auto* state = [] {
    auto* made = new Menus();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.menus", [made] { made->items.clear(); });
    return made;
  }();
  return *state;
}

std::vector<MenuItem>* Find(HMENU menu) {
  auto found = State().items.find(menu);
  return found == State().items.end() ? nullptr : &found->second;
}

// Menu handles live in their own range, apart from windows.
HMENU NewMenu() {
  Menus& state = State();
  state.last = state.last ? state.last + 0x10 : 0x7E000010;
  const auto menu = reinterpret_cast<HMENU>(state.last);
  state.items[menu];
  return menu;
}

void FillStandard(std::vector<MenuItem>& items) {
  items = {{MF_STRING, SC_RESTORE, u"&Restore"}, {MF_STRING, SC_MOVE, u"&Move"},
           {MF_STRING, SC_SIZE, u"&Size"},       {MF_STRING, SC_MINIMIZE, u"Mi&nimize"},
           {MF_STRING, SC_MAXIMIZE, u"Ma&ximize"}, {MF_SEPARATOR, 0, u""},
           {MF_STRING, SC_CLOSE, u"&Close\tAlt+F4"}};
}

}  // namespace

HMENU GetSystemMenu(HWND handle, BOOL revert) {
  Window* window = WindowRegistry::instance().find(handle);
  if (!window) return nullptr;
  if (!window->systemMenu || !Find(window->systemMenu)) {
    window->systemMenu = NewMenu();
    FillStandard(State().items[window->systemMenu]);
  }
  if (revert) {
    FillStandard(State().items[window->systemMenu]);
    return nullptr;
  }
  return window->systemMenu;
}

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) { return State().items.erase(menu) ? TRUE : FALSE; }

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
  std::vector<MenuItem>* items = Find(menu);
  if (!items) return FALSE;
  const bool separator = (flags & MF_SEPARATOR) != 0;
  items->push_back({flags, separator ? 0 : id, separator || !text ? std::u16string() : std::u16string(text)});
  return TRUE;
}

int GetMenuItemCount(HMENU menu) {
  const std::vector<MenuItem>* items = Find(menu);
  return items ? static_cast<int>(items->size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  const std::vector<MenuItem>* items = Find(menu);
  if (!items || position < 0 || static_cast<std::size_t>(position) >= items->size()) return static_cast<UINT>(-1);
  return static_cast<UINT>((*items)[static_cast<std::size_t>(position)].id);
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags) {
  const std::vector<MenuItem>* items = Find(menu);
  if (!items) return 0;
  const MenuItem* found = nullptr;
  if (flags & MF_BYPOSITION) {
    if (item < items->size()) found = &(*items)[item];
  } else {
    auto match = std::find_if(items->begin(), items->end(),
                              [item](const MenuItem& m) { return !(m.flags & MF_SEPARATOR) && m.id == item; });
    if (match != items->end()) found = &*match;
  }
  if (!found) return 0;
  if (!buffer || size <= 0) return static_cast<int>(found->text.size());
  const std::size_t count = std::min<std::size_t>(found->text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, found->text.data(), count * sizeof(WCHAR));
  buffer[count] = u'\0';
  return static_cast<int>(count);
}
