// Test control of menus: the live count, the opt-in end check and a dump of a menu tree.
#pragma once

#include <Windows/Types.h>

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
KVS_WINDOWS_API std::vector<std::string> dumpMenu(HMENU menu);

}  // namespace kvs::testing::menus
