// Menus as item trees beyond the lists of Windows/WindowPos.h: menu bars, items inserted with a full
// record (type, text, id, item data, sub-menu) and read back, sub-menus by position, a window's menu bar,
// checked and radio-check items, and pop-up menus tracked from the script.
//
// Implementation notes: a menu bar (CreateMenu) and popup menus (CreatePopupMenu) hold items in order:
// strings with an id, separators, owner-drawn items and sub-menus (MF_POPUP, the id argument being the
// sub-menu's handle). GetMenuItemID of a sub-menu item answers -1. DestroyMenu destroys the sub-menus
// as well. A window keeps one menu bar (SetMenu), not destroyed with the window. Menus made by
// CreateMenu and CreatePopupMenu are counted while alive (Windows/Testing/MenuTesting.h). A checked
// item comes from AppendMenuW with MF_CHECKED or from MIIM_STATE with MFS_CHECKED; a radio-check item
// from MIIM_FTYPE with MFT_RADIOCHECK. TrackPopupMenuEx answers the script's next PopupChoice
// (Windows/Testing/MenuTesting.h) and journals to "win.menus": "TrackPopupMenuEx 0x<flags> <x>,<y>
// <owner handle in hex|none> <exclude l,t,r,b|none>"; the tracked menu's dump is kept for the test.
#pragma once

#include <Windows/WindowPos.h>

inline constexpr UINT MF_OWNERDRAW = 0x0100;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MFS_CHECKED = 0x0008;
inline constexpr UINT MFT_RADIOCHECK = 0x0200;
inline constexpr UINT TPM_BOTTOMALIGN = 0x0020;
inline constexpr UINT TPM_RETURNCMD = 0x0100;
inline constexpr UINT MIIM_STATE = 0x0001;
inline constexpr UINT MIIM_ID = 0x0002;
inline constexpr UINT MIIM_SUBMENU = 0x0004;
inline constexpr UINT MIIM_DATA = 0x0020;
inline constexpr UINT MIIM_STRING = 0x0040;
inline constexpr UINT MIIM_BITMAP = 0x0080;
inline constexpr UINT MIIM_FTYPE = 0x0100;
inline constexpr UINT MFT_STRING = 0x0000;
inline constexpr UINT MFT_OWNERDRAW = 0x0100;
inline constexpr UINT MFT_SEPARATOR = 0x0800;

struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  void* hbmpChecked;
  void* hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  void* hbmpItem;
};

// The exclusion rectangle of TrackPopupMenuEx (cbSize 20).
struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};

KVS_WINDOWS_API HMENU CreateMenu();
// Inserts before the item at the position (byPosition) or with the command id; an item not found (a
// position past the end, an id no item has) appends. The mask selects what the record gives: the type
// (MIIM_FTYPE: MFT_STRING, MFT_OWNERDRAW, MFT_SEPARATOR), the text (MIIM_STRING), the id (MIIM_ID), the
// item data (MIIM_DATA), a sub-menu (MIIM_SUBMENU), the state (MIIM_STATE: MFS_CHECKED is kept) and the
// item bitmap (MIIM_BITMAP; kept as given, never freed by the menu). FALSE for a menu that does not exist
// or a null record.
KVS_WINDOWS_API BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOW* info);
// Fills what the mask asks for of the item (by position, or by command id among the menu's own items);
// MIIM_STRING copies at most cch - 1 units and a terminator into dwTypeData and sets cch to the text's
// length (with a null dwTypeData only the length). FALSE when the item is not found.
KVS_WINDOWS_API BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOW* info);
// The sub-menu of the item at the position; null when it has none.
KVS_WINDOWS_API HMENU GetSubMenu(HMENU menu, int position);
// The window's menu bar (null when it has none or is not a window).
KVS_WINDOWS_API HMENU GetMenu(HWND window);
// FALSE for a window that does not exist; null removes the menu bar (it is not destroyed).
KVS_WINDOWS_API BOOL SetMenu(HWND window, HMENU menu);
// Shows the pop-up menu at the screen point, owned by the window, avoiding the exclusion rectangle
// (null: none); with TPM_RETURNCMD it answers the chosen item's id (0: cancelled or no choice, or a
// menu that does not exist), else non-zero for a choice. See the notes.
KVS_WINDOWS_API BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// The visible window that contains the screen point, the deepest visible child of the topmost such
// top-level window; null when none does.
KVS_WINDOWS_API HWND WindowFromPoint(POINT point);
