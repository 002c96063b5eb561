// Test control of menus: the live count, the opt-in end check, a dump of a menu tree and the choices
// of tracked pop-up menus.
#pragma once

#include <Windows/Types.h>
#include <Windows/Testing/Script.h>

#include <string>
#include <vector>

namespace kvs::testing::menus {

// Menus made by CreateMenu or CreatePopupMenu (in any test) and not destroyed.
KVS_WINDOWS_API int liveMenus();
// Switches on, for the current test, the end check "win.menus": every menu made in the test by
// CreateMenu or CreatePopupMenu is destroyed. One line per menu left: "menu <handle> not destroyed"
// (handle in hexadecimal, with its item count).
KVS_WINDOWS_API void checkMenusAtEnd();
// The menu tree, one line per item, sub-menu items indented by two spaces under their popup:
// "separator", "string <id> \"<text>\"", "ownerdraw <id> \"<text>\" data 0x<data>" (data only when not
// 0 on a string item too), "popup \"<text>\"". "none" for a menu that does not exist.
// A checked item ends with " checked", a radio-check item with " radio".
KVS_WINDOWS_API std::vector<std::string> dumpMenu(HMENU menu);
// The dump of the menu the last TrackPopupMenuEx showed, taken when it was shown (empty before any).
KVS_WINDOWS_API std::vector<std::string> lastTrackedMenu();

}  // namespace kvs::testing::menus

namespace kvs::testing {

// The answer of the next TrackPopupMenuEx: the id chosen, 0 for a cancel.
struct KVS_WINDOWS_API PopupChoice : ScriptEvent {
  UINT id = 0;
  PopupChoice() = default;
  explicit PopupChoice(UINT chosen) : id(chosen) {}
  const char* kind() const override { return "PopupChoice"; }
};

}  // namespace kvs::testing
