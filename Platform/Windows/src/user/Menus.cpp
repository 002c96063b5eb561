// Menus as item trees, each window's menu bar and system menu, and the menus' test control.
#include <Windows/Menus.h>

#include <Windows/Strings.h>
#include <Windows/Testing/MenuTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>

#include "user/WindowRegistry.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using kvs::standin::Window;
using kvs::standin::WindowRegistry;

namespace {

// Refers to a sub-menu by handle only, so the handle may outlive the menu. Code that follows it
// goes through Find, which then returns null.
struct MenuItem {
  UINT flags = 0;   // MF_STRING, MF_POPUP, MF_SEPARATOR, MF_OWNERDRAW, MF_CHECKED, MFT_RADIOCHECK
  UINT_PTR id = 0;  // the sub-menu's handle for MF_POPUP
  std::u16string text;
  ULONG_PTR data = 0;
  void* bitmap = nullptr;  // the item bitmap, not owned
};

// System menus are made with both flags false, which keeps them out of liveMenus and the end
// check.
struct MenuRecord {
  std::vector<MenuItem> items;
  bool counted = false;      // made by CreateMenu or CreatePopupMenu
  bool madeInTest = false;   // made since the current test began
};

// The reset leaves `last` alone, so handles are not reused from one test to the next, and leaves
// `checkRegistered` alone so that the end check is registered only once.
struct Menus {
  std::map<HMENU, MenuRecord> menus;
  std::map<HWND, HMENU> bars;
  std::uintptr_t last = 0;
  bool checkRequested = false;
  bool checkRegistered = false;
  std::vector<std::string> lastTracked;
};

Menus& State() {
  static auto* state = [] {
    auto* made = new Menus();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.menus", [made] {
      made->menus.clear();
      made->bars.clear();
      made->checkRequested = false;
      made->lastTracked.clear();
    });
    return made;
  }();
  return *state;
}

// The pointer stays good while other menus are created, but not after this menu is destroyed or
// the reset has run.
std::vector<MenuItem>* Find(HMENU menu) {
  auto found = State().menus.find(menu);
  return found == State().menus.end() ? nullptr : &found->second.items;
}

// Menu handles live in their own range, apart from windows.
HMENU NewMenu(bool counted) {
  Menus& state = State();
  // The first handle is 0x7E000010 and the next 0x7E000020.
  state.last = state.last ? state.last + 0x10 : 0x7E000010;
  const auto menu = reinterpret_cast<HMENU>(state.last);
  MenuRecord& record = state.menus[menu];
  record.counted = counted;
  record.madeInTest = counted && kvs::testing::active();
  return menu;
}

// Replaces the whole list, so items a program added or changed are dropped when the system menu is
// reverted.
void FillStandard(std::vector<MenuItem>& items) {
  items = {{MF_STRING, SC_RESTORE, u"&Restore"}, {MF_STRING, SC_MOVE, u"&Move"},
           {MF_STRING, SC_SIZE, u"&Size"},       {MF_STRING, SC_MINIMIZE, u"Mi&nimize"},
           {MF_STRING, SC_MAXIMIZE, u"Ma&ximize"}, {MF_SEPARATOR, 0, u""},
           {MF_STRING, SC_CLOSE, u"&Close\tAlt+F4"}};
}

bool IsCommand(const MenuItem& item) { return !(item.flags & (MF_SEPARATOR | MF_POPUP)); }

// The index of the item by position or command id in this menu only; -1 when there is none.
int IndexOf(const std::vector<MenuItem>& items, UINT item, bool byPosition) {
  if (byPosition) return item < items.size() ? static_cast<int>(item) : -1;
  // Separators and popups are passed over because their `id` is no command: a separator holds 0
  // and a popup holds a handle, either of which could match by accident.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (IsCommand(items[i]) && items[i].id == item) return static_cast<int>(i);
  return -1;
}

// Destroys the menu and, through its popup items, the sub-menus below it. `seen` ends the
// recursion when menus refer to each other in a circle or share a sub-menu.
void Destroy(HMENU menu, std::set<HMENU>& seen) {
  if (!seen.insert(menu).second) return;
  auto found = State().menus.find(menu);
  if (found == State().menus.end()) return;
  // Copied because the record is erased before the sub-menus are visited.
  const std::vector<MenuItem> items = found->second.items;
  State().menus.erase(found);
  for (const MenuItem& item : items)
    if (item.flags & MF_POPUP) Destroy(reinterpret_cast<HMENU>(item.id), seen);
  // A window whose bar was this menu is left without one; otherwise it would keep a dead handle.
  std::erase_if(State().bars, [menu](const auto& bar) { return bar.second == menu; });
}

std::string Quoted(const std::u16string& text) { return "\"" + kvs::standin::ToUtf8(text) + "\""; }

// Writes one line for each item, with sub-menus indented by two more spaces, for instance: string
// 101 "&Open" checked. The depth limit ends the recursion for a menu that contains itself. Data is
// printed only when it is not zero.
void Dump(HMENU menu, const std::string& indent, std::vector<std::string>& lines, int depth) {
  const std::vector<MenuItem>* items = Find(menu);
  if (!items || depth > 32) return;
  for (const MenuItem& item : *items) {
    if (item.flags & MF_SEPARATOR) {
      lines.push_back(indent + "separator");
    } else if (item.flags & MF_POPUP) {
      lines.push_back(indent + "popup " + Quoted(item.text));
      Dump(reinterpret_cast<HMENU>(item.id), indent + "  ", lines, depth + 1);
    } else {
      std::string line = indent + ((item.flags & MF_OWNERDRAW) ? "ownerdraw " : "string ") +
                         std::to_string(item.id) + " " + Quoted(item.text);
      if (item.data) {
        char data[32];
        std::snprintf(data, sizeof data, " data 0x%llX", static_cast<unsigned long long>(item.data));
        line += data;
      }
      if (item.flags & MFT_RADIOCHECK) line += " radio";
      if (item.flags & MF_CHECKED) line += " checked";
      lines.push_back(line);
    }
  }
}

// Reports nothing unless the check was requested since the last reset. Each leftover menu gets its
// own line, so a leaked menu with one sub-menu gives two when both were made in the test.
std::vector<std::string> EndCheck() {
  Menus& state = State();
  if (!state.checkRequested) return {};
  std::vector<std::string> failures;
  for (const auto& [menu, record] : state.menus) {
    if (!record.madeInTest) continue;
    char line[96];
    std::snprintf(line, sizeof line, "menu 0x%llX not destroyed (%zu items)",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(menu)), record.items.size());
    failures.emplace_back(line);
  }
  return failures;
}

}  // namespace

// Makes the menu on first use, and again when the stored handle no longer names a menu, as after a
// reset. Reverting refills the same menu, so its handle stays valid, and returns null.
HMENU GetSystemMenu(HWND handle, BOOL revert) {
  Window* window = WindowRegistry::instance().find(handle);
  if (!window) return nullptr;
  if (!window->systemMenu || !Find(window->systemMenu)) {
    window->systemMenu = NewMenu(false);
    FillStandard(State().menus[window->systemMenu].items);
  }
  if (revert) {
    FillStandard(State().menus[window->systemMenu].items);
    return nullptr;
  }
  return window->systemMenu;
}

HMENU CreateMenu() { return NewMenu(true); }

HMENU CreatePopupMenu() { return NewMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  if (!Find(menu)) return FALSE;
  std::set<HMENU> seen;
  Destroy(menu, seen);
  return TRUE;
}

// Stores the flags as given. For a popup, `id` is the sub-menu's handle, and whether that menu
// exists is not checked. A separator drops its id and text.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text) {
  std::vector<MenuItem>* items = Find(menu);
  if (!items) return FALSE;
  const bool separator = (flags & MF_SEPARATOR) != 0;
  items->push_back({flags, separator ? 0 : id, separator || !text ? std::u16string() : std::u16string(text)});
  return TRUE;
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info) {
  std::vector<MenuItem>* items = Find(menu);
  if (!items || !info) return FALSE;
  MenuItem made;
  // Only the fields named in fMask are read from `info`; the others keep the defaults of an empty
  // string item.
  if (info->fMask & MIIM_FTYPE) {
    if (info->fType & MFT_SEPARATOR) made.flags |= MF_SEPARATOR;
    if (info->fType & MFT_OWNERDRAW) made.flags |= MF_OWNERDRAW;
    if (info->fType & MFT_RADIOCHECK) made.flags |= MFT_RADIOCHECK;
  }
  if ((info->fMask & MIIM_STATE) && (info->fState & MFS_CHECKED)) made.flags |= MF_CHECKED;
  if ((info->fMask & MIIM_STRING) && info->dwTypeData) made.text = info->dwTypeData;
  if (info->fMask & MIIM_ID) made.id = info->wID;
  if (info->fMask & MIIM_DATA) made.data = info->dwItemData;
  if (info->fMask & MIIM_BITMAP) made.bitmap = info->hbmpItem;
  // Comes after the MIIM_ID step because a popup's `id` has to hold the sub-menu's handle, so a
  // command id given as well is overwritten.
  if ((info->fMask & MIIM_SUBMENU) && info->hSubMenu) {
    made.flags |= MF_POPUP;
    made.id = reinterpret_cast<UINT_PTR>(info->hSubMenu);
  }
  if (made.flags & MF_SEPARATOR) made.id = 0;
  // An item that is not found means "append": position 5 in a menu of three items gives -1, and
  // the new item goes to the end.
  const int at = IndexOf(*items, item, byPosition != FALSE);
  items->insert(at < 0 ? items->end() : items->begin() + at, made);
  return TRUE;
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info) {
  const std::vector<MenuItem>* items = Find(menu);
  if (!items || !info) return FALSE;
  const int at = IndexOf(*items, item, byPosition != FALSE);
  if (at < 0) return FALSE;
  const MenuItem& found = (*items)[static_cast<std::size_t>(at)];
  if (info->fMask & MIIM_FTYPE) {
    info->fType = MFT_STRING;
    if (found.flags & MF_SEPARATOR) info->fType |= MFT_SEPARATOR;
    if (found.flags & MF_OWNERDRAW) info->fType |= MFT_OWNERDRAW;
    if (found.flags & MFT_RADIOCHECK) info->fType |= MFT_RADIOCHECK;
  }
  if (info->fMask & MIIM_STATE) info->fState = (found.flags & MF_CHECKED) ? MFS_CHECKED : 0;
  // A popup reports id 0, since its `id` is really a handle; that one is handed out through
  // hSubMenu.
  if (info->fMask & MIIM_ID) info->wID = (found.flags & MF_POPUP) ? 0 : static_cast<UINT>(found.id);
  if (info->fMask & MIIM_SUBMENU)
    info->hSubMenu = (found.flags & MF_POPUP) ? reinterpret_cast<HMENU>(found.id) : nullptr;
  if (info->fMask & MIIM_DATA) info->dwItemData = found.data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = found.bitmap;
  // On entry `cch` is the buffer's size including the terminator, on return the full length of the
  // text. With 4 and the text "&Open" the buffer gets "&Op" and `cch` becomes 5. A null buffer
  // just asks for the length.
  if (info->fMask & MIIM_STRING) {
    if (info->dwTypeData && info->cch > 0) {
      const std::size_t count = std::min<std::size_t>(found.text.size(), info->cch - 1);
      std::memcpy(info->dwTypeData, found.text.data(), count * sizeof(WCHAR));
      info->dwTypeData[count] = u'\0';
    }
    info->cch = static_cast<UINT>(found.text.size());
  }
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  const std::vector<MenuItem>* items = Find(menu);
  if (!items || position < 0 || static_cast<std::size_t>(position) >= items->size()) return nullptr;
  const MenuItem& item = (*items)[static_cast<std::size_t>(position)];
  return (item.flags & MF_POPUP) ? reinterpret_cast<HMENU>(item.id) : nullptr;
}

HMENU GetMenu(HWND window) {
  if (!WindowRegistry::instance().find(window)) return nullptr;
  auto found = State().bars.find(window);
  // SetMenu stores a handle without checking it, so one that names no menu is reported as no menu.
  return found == State().bars.end() || !Find(found->second) ? nullptr : found->second;
}

// A null menu takes the bar off the window. The previous menu is not destroyed and remains the
// caller's to destroy.
BOOL SetMenu(HWND window, HMENU menu) {
  if (!WindowRegistry::instance().find(window)) return FALSE;
  if (menu)
    State().bars[window] = menu;
  else
    State().bars.erase(window);
  return TRUE;
}

// -1 marks an invalid handle, as 0 is the count of an empty menu.
int GetMenuItemCount(HMENU menu) {
  const std::vector<MenuItem>* items = Find(menu);
  return items ? static_cast<int>(items->size()) : -1;
}

// A popup has no command id and gives -1, the same answer as a bad position or menu.
UINT GetMenuItemID(HMENU menu, int position) {
  const std::vector<MenuItem>* items = Find(menu);
  if (!items || position < 0 || static_cast<std::size_t>(position) >= items->size()) return static_cast<UINT>(-1);
  const MenuItem& item = (*items)[static_cast<std::size_t>(position)];
  return (item.flags & MF_POPUP) ? static_cast<UINT>(-1) : static_cast<UINT>(item.id);
}

// Without a buffer, returns the full length of the text. Otherwise returns the number of units
// copied, without the terminator: size 4 and "&Open" give "&Op" and 3.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags) {
  const std::vector<MenuItem>* items = Find(menu);
  if (!items) return 0;
  const int at = IndexOf(*items, item, (flags & MF_BYPOSITION) != 0);
  if (at < 0) return 0;
  const MenuItem& found = (*items)[static_cast<std::size_t>(at)];
  if (!buffer || size <= 0) return static_cast<int>(found.text.size());
  const std::size_t count = std::min<std::size_t>(found.text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buffer, found.text.data(), count * sizeof(WCHAR));
  buffer[count] = u'\0';
  return static_cast<int>(count);
}

// Shows nothing on screen: it journals the call, keeps a dump of the menu for lastTrackedMenu and
// takes the user's choice from the test script.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  if (!Find(menu)) return FALSE;
  char line[160];
  std::string exclude = "none";
  if (params) {
    const RECT& r = params->rcExclude;
    std::snprintf(line, sizeof line, "%ld,%ld,%ld,%ld", static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom));
    exclude = line;
  }
  std::string ownerText = "none";
  if (owner) {
    std::snprintf(line, sizeof line, "0x%llX", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(owner)));
    ownerText = line;
  }
  // Flags 0x100 at 10,20 with neither owner nor exclude rectangle are journaled as "0x100 10,20
  // none none".
  std::snprintf(line, sizeof line, "0x%X %d,%d ", flags, x, y);
  kvs::testing::record("win.menus", "TrackPopupMenuEx", line + ownerText + " " + exclude);
  std::vector<std::string> lines;
  Dump(menu, "", lines, 0);
  State().lastTracked = lines;
  // The script answers whoever tracks; outside the test main the menu is cancelled.
  if (!kvs::testing::active()) return 0;
  const UINT chosen = kvs::testing::script().take<kvs::testing::PopupChoice>().id;
  // With TPM_RETURNCMD the chosen id is the return value and the owner is sent no message. Without
  // it the id travels in WM_COMMAND and the result only says whether something was chosen.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && owner) SendMessageW(owner, WM_COMMAND, chosen, 0);
  return chosen ? TRUE : FALSE;
}

// Picks the first visible top-level window that contains the point, then keeps stepping to the
// first child that contains it until none does. The last window reached is the answer; null when
// no top-level window matches.
HWND WindowFromPoint(POINT point) {
  WindowRegistry& registry = WindowRegistry::instance();
  const auto contains = [&](HWND window) {
    RECT rect{};
    // The right and bottom edges are outside: a window from 0 to 100 covers x from 0 to 99, so
    // neighbours that touch do not both claim a pixel.
    return IsWindowVisible(window) && GetWindowRect(window, &rect) && point.x >= rect.left && point.x < rect.right &&
           point.y >= rect.top && point.y < rect.bottom;
  };
  HWND found = nullptr;
  for (HWND top : registry.childrenOf(nullptr))
    if (contains(top)) {
      found = top;
      break;
    }
  // The bound keeps the loop finite even if the child lists form a circle.
  for (int depth = 0; found && depth < 64; ++depth) {
    HWND deeper = nullptr;
    for (HWND child : registry.childrenOf(found))
      if (contains(child)) {
        deeper = child;
        break;
      }
    if (!deeper) break;
    found = deeper;
  }
  return found;
}

namespace kvs::testing::menus {

std::vector<std::string> lastTrackedMenu() { return State().lastTracked; }

// Counts each menu from CreateMenu and CreatePopupMenu, so a sub-menu adds to the total even when
// it is attached to another menu.
int liveMenus() {
  int count = 0;
  for (const auto& [menu, record] : State().menus)
    if (record.counted) ++count;
  return count;
}

// The request is cleared by the reset and so has to be made again in each test, whereas the
// registration is done once and stays.
void checkMenusAtEnd() {
  Menus& state = State();
  state.checkRequested = true;
  if (state.checkRegistered) return;
  state.checkRegistered = true;
  kvs::testing::registerEndCheck("win.menus", [] { return EndCheck(); });
}

std::vector<std::string> dumpMenu(HMENU menu) {
  // Tells a dead handle apart from an empty menu, which gives no lines.
  if (!Find(menu)) return {"none"};
  std::vector<std::string> lines;
  Dump(menu, "", lines, 0);
  return lines;
}

}  // namespace kvs::testing::menus
