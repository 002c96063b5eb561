// Pop-up menus: checked and radio-check items, tracking answered by the script with its journal and
// the dump of the menu shown, and the window under a screen point.
#include <Windows/Menus.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/MenuTesting.h>
#include <Windows/Testing/Script.h>
#include <Windows/Testing/Testing.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Lines = std::vector<std::string>;

// Exercises pop-up menus in three ways: items are built and read back, a menu is tracked with the
// outcome taken from the test script, and the window under a screen point is looked up. The helper
// supplies plain windows for the last two; it registers its class on every call and ignores the
// result, because later calls only need the class to exist already. The tracking test clears the
// shared journal first, since it then counts and indexes the entries.
HWND PopupProbeWindow(DWORD style, HWND parent, int x, int y, int cx, int cy) {
  WNDCLASSW windowClass{};
  windowClass.lpszClassName = u"PopupMenuProbe";
  windowClass.lpfnWndProc = DefWindowProcW;
  RegisterClassW(&windowClass);
  return CreateWindowExW(0, u"PopupMenuProbe", u"", style, x, y, cx, cy, parent, nullptr, nullptr, nullptr);
}

TEST(PopupMenu, CheckedAndRadioItemsAreKeptReadAndDumped) {
  kvs::testing::menus::checkMenusAtEnd();
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING | MF_CHECKED, 7, u"seven");
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
  info.fType = MFT_RADIOCHECK;
  info.fState = MFS_CHECKED;
  info.wID = 8;
  info.dwTypeData = const_cast<char16_t*>(u"eight");
  // The 9 is an item id, not a position, as the third argument is FALSE. No item 9 exists yet, so
  // the new item goes to the end, as the dump order 7, 8, 9 confirms.
  ASSERT_TRUE(InsertMenuItemW(menu, 9, FALSE, &info));
  // The rest of the structure is reused, so item 9 keeps the radio type and the text "eight" and
  // differs only in its id and its missing check.
  info.fState = 0;
  info.wID = 9;
  ASSERT_TRUE(InsertMenuItemW(menu, 9, FALSE, &info));
  EXPECT_EQ(kvs::testing::menus::dumpMenu(menu),
            (Lines{"string 7 \"seven\" checked", "string 8 \"eight\" radio checked", "string 9 \"eight\" radio"}));

  MENUITEMINFOW read{};
  read.cbSize = sizeof read;
  // Without MIIM_STRING in the mask no text is asked for, so the structure needs no buffer.
  read.fMask = MIIM_FTYPE | MIIM_STATE;
  ASSERT_TRUE(GetMenuItemInfoW(menu, 8, FALSE, &read));
  EXPECT_EQ(read.fType, MFT_RADIOCHECK);
  EXPECT_EQ(read.fState, MFS_CHECKED);
  ASSERT_TRUE(GetMenuItemInfoW(menu, 7, FALSE, &read));
  EXPECT_EQ(read.fType, MFT_STRING);
  EXPECT_EQ(read.fState, MFS_CHECKED);
  DestroyMenu(menu);
}

TEST(PopupMenu, TrackingAnswersTheScriptAndJournalsItsPlace) {
  kvs::testing::menus::checkMenusAtEnd();
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 101, u"one");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | MF_CHECKED, 102, u"two");
  HWND owner = PopupProbeWindow(WS_POPUP, nullptr, 0, 0, 10, 10);
  kvs::testing::journal("win.menus").clear();

  kvs::testing::script().add(kvs::testing::PopupChoice(102));
  // With TPM_RETURNCMD the result is the chosen command id. The journal shows the flags combined:
  // 0x100 | 0x20 = 0x120.
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_BOTTOMALIGN, 30, 40, nullptr, nullptr), 102);
  EXPECT_EQ(kvs::testing::menus::lastTrackedMenu(), (Lines{"string 101 \"one\"", "separator", "string 102 \"two\" checked"}));

  TPMPARAMS params{sizeof(TPMPARAMS), RECT{1, 2, 3, 4}};
  kvs::testing::script().add(kvs::testing::PopupChoice());
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 5, 6, owner, &params), 0) << "a cancel";
  const Lines journal = kvs::testing::journal("win.menus").lines();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_EQ(journal[0], "TrackPopupMenuEx 0x120 30,40 none none");
  // The owner's handle value is not known beforehand, so only the text up to its "0x" and the last
  // eight characters, the rectangle, are compared.
  EXPECT_EQ(journal[1].rfind("TrackPopupMenuEx 0x100 5,6 0x", 0), 0u) << journal[1];
  EXPECT_EQ(journal[1].substr(journal[1].size() - 8), " 1,2,3,4") << journal[1];

  DestroyMenu(menu);
  EXPECT_EQ(TrackPopupMenuEx(menu, TPM_RETURNCMD, 0, 0, nullptr, nullptr), 0) << "no menu, no script taken";
  DestroyWindow(owner);
}

TEST(PopupMenu, WindowFromPointFindsTheDeepestVisibleWindow) {
  HWND top = PopupProbeWindow(WS_POPUP | WS_VISIBLE, nullptr, 100, 100, 200, 100);
  // Child positions count from the parent's corner at 100,100. This one covers x 110 to 159 and y
  // 110 to 129, and the hidden one starts at x 200, so 205,115 falls inside the hidden one.
  HWND child = PopupProbeWindow(WS_CHILD | WS_VISIBLE, top, 10, 10, 50, 20);
  HWND hidden = PopupProbeWindow(WS_CHILD, top, 100, 10, 50, 20);
  ASSERT_TRUE(top && child && hidden);
  EXPECT_EQ(WindowFromPoint(POINT{115, 115}), child);
  EXPECT_EQ(WindowFromPoint(POINT{205, 115}), top) << "a hidden child is passed over";
  EXPECT_EQ(WindowFromPoint(POINT{150, 180}), top);
  EXPECT_EQ(WindowFromPoint(POINT{99, 150}), nullptr);
  EXPECT_EQ(WindowFromPoint(POINT{300, 150}), nullptr) << "the right edge is outside";
  // Destroying the parent also destroys both children.
  DestroyWindow(top);
}

}  // namespace KVS_UNITY_ID
}  // namespace
