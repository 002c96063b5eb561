// Menus as trees: items inserted by command or position with their type, text, id and data, sub-menus
// destroyed with their menu, a window's menu bar, the dump and the opt-in end check.
#include <Windows/Testing/MenuTesting.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/Menus.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Lines = std::vector<std::string>;

MENUITEMINFOW Item(UINT mask, UINT type, UINT id, const char16_t* text, ULONG_PTR data = 0) {
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = mask;
  info.fType = type;
  info.wID = id;
  info.dwTypeData = const_cast<char16_t*>(text);
  info.dwItemData = data;
  return info;
}

// A plain top-level window of a class registered here.
HWND NewWindow(DWORD style) {
  WNDCLASSW windowClass{};
  windowClass.lpszClassName = u"MenuProbe";
  windowClass.lpfnWndProc = DefWindowProcW;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, u"MenuProbe", u"", style, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

// Insertion before an item by command id or position (appending when it is not found), what
// GetMenuItemInfoW reads back, and the tree's dump.
TEST(MenuTree, InsertReadAndDump) {
  const int before = kvs::testing::menus::liveMenus();
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 10, u"First"));
  ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"More"));
  ASSERT_TRUE(AppendMenuW(sub, MF_STRING, 20, u"Inner"));
  const UINT all = MIIM_FTYPE | MIIM_STRING | MIIM_DATA | MIIM_ID;
  MENUITEMINFOW drawn = Item(all, MFT_OWNERDRAW, 30, u"Drawn", 0xABC);
  ASSERT_TRUE(InsertMenuItemW(menu, 30, FALSE, &drawn)) << "an id no item has: appended";
  MENUITEMINFOW early = Item(MIIM_STRING | MIIM_ID, MFT_STRING, 5, u"Early");
  ASSERT_TRUE(InsertMenuItemW(menu, 10, FALSE, &early)) << "before the item with id 10";
  MENUITEMINFOW line = Item(MIIM_FTYPE, MFT_SEPARATOR, 0, nullptr);
  ASSERT_TRUE(InsertMenuItemW(menu, 2, TRUE, &line)) << "before position 2";
  EXPECT_FALSE(InsertMenuItemW(nullptr, 0, TRUE, &line));
  EXPECT_FALSE(InsertMenuItemW(menu, 0, TRUE, nullptr));

  EXPECT_EQ(kvs::testing::menus::dumpMenu(menu),
            (Lines{"string 5 \"Early\"", "string 10 \"First\"", "separator", "popup \"More\"", "  string 20 \"Inner\"",
                   "ownerdraw 30 \"Drawn\" data 0xABC"}));
  EXPECT_EQ(GetSubMenu(menu, 3), sub);
  EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
  EXPECT_EQ(GetSubMenu(menu, 9), nullptr);
  EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1)) << "a sub-menu";

  WCHAR text[4] = {};
  MENUITEMINFOW read{};
  read.fMask = all;
  read.dwTypeData = text;
  read.cch = 4;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 30, FALSE, &read));
  EXPECT_EQ(read.fType, MFT_OWNERDRAW);
  EXPECT_EQ(read.wID, 30u);
  EXPECT_EQ(read.dwItemData, 0xABCu);
  EXPECT_EQ(std::u16string(text), u"Dra") << "cut to the buffer";
  EXPECT_EQ(read.cch, 5u);
  EXPECT_FALSE(GetMenuItemInfoW(menu, 99, FALSE, &read));
  EXPECT_FALSE(GetMenuItemInfoW(menu, 20, FALSE, &read)) << "by command in the menu itself only";

  EXPECT_EQ(kvs::testing::menus::liveMenus(), before + 2);
  EXPECT_TRUE(DestroyMenu(menu));
  EXPECT_EQ(kvs::testing::menus::liveMenus(), before) << "the sub-menu went with its menu";
  EXPECT_EQ(GetMenuItemCount(sub), -1);
  EXPECT_EQ(kvs::testing::menus::dumpMenu(menu), Lines{"none"});
}

// A window's menu bar: set, read, removed, and refused for a handle that is no window.
// The check state and the item bitmap go in with their mask bits and come back; the bitmap is only kept.
TEST(MenuTree, CheckStateAndItemBitmapAreReadBack) {
  const HMENU menu = CreatePopupMenu();
  int bitmapObject = 0;
  MENUITEMINFOW checked{};
  checked.cbSize = sizeof checked;
  checked.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_BITMAP;
  checked.fType = MFT_OWNERDRAW;
  checked.wID = 7;
  checked.fState = MFS_CHECKED;
  checked.hbmpItem = &bitmapObject;
  ASSERT_TRUE(InsertMenuItemW(menu, 0, TRUE, &checked));
  MENUITEMINFOW unmasked = checked;
  unmasked.fMask = MIIM_ID;
  unmasked.wID = 8;
  ASSERT_TRUE(InsertMenuItemW(menu, 1, TRUE, &unmasked));
  for (const UINT position : {0u, 1u}) {
    SCOPED_TRACE(position);
    MENUITEMINFOW read{};
    read.fMask = MIIM_STATE | MIIM_BITMAP;
    read.fState = 0xFFFF;
    ASSERT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &read));
    EXPECT_EQ(read.fState, position == 0 ? MFS_CHECKED : 0u);
    EXPECT_EQ(read.hbmpItem, position == 0 ? static_cast<void*>(&bitmapObject) : nullptr);
  }
  EXPECT_TRUE(DestroyMenu(menu));
}

TEST(MenuTree, WindowMenuBar) {
  HWND window = NewWindow(WS_POPUP);
  ASSERT_NE(window, nullptr);
  HMENU bar = CreateMenu();
  EXPECT_EQ(GetMenu(window), nullptr);
  EXPECT_TRUE(SetMenu(window, bar));
  EXPECT_EQ(GetMenu(window), bar);
  EXPECT_FALSE(SetMenu(reinterpret_cast<HWND>(0x1234), bar));
  EXPECT_TRUE(SetMenu(window, nullptr));
  EXPECT_EQ(GetMenu(window), nullptr);
  EXPECT_EQ(GetMenuItemCount(bar), 0) << "removing the bar does not destroy it";
  EXPECT_TRUE(SetMenu(window, bar));
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_EQ(GetMenu(window), nullptr);
  DestroyWindow(window);
}

// The end check names each menu of the test left undestroyed; system menus are not counted.
TEST(MenuTree, EndCheckNamesMenusLeft) {
  kvs::testing::menus::checkMenusAtEnd();
  HWND window = NewWindow(WS_POPUP | WS_SYSMENU);
  ASSERT_NE(GetSystemMenu(window, FALSE), nullptr);
  HMENU left = CreatePopupMenu();
  AppendMenuW(left, MF_STRING, 1, u"x");
  const std::vector<std::string> failures = kvs::testing::runEndChecks();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("win.menus: menu 0x"), std::string::npos) << failures[0];
  EXPECT_NE(failures[0].find("not destroyed (1 items)"), std::string::npos) << failures[0];
  DestroyMenu(left);
  EXPECT_TRUE(kvs::testing::runEndChecks().empty());
  DestroyWindow(window);
}

}  // namespace KVS_UNITY_ID
}  // namespace
