// Window geometry, text, z-order, painting, the posted-message queue, the system menu, cursors and
// icons of the headless windows.
//
// Implementation notes:
// - The screen is 1920 by 1080 pixels. Windows have no non-client area: the client rectangle is the
//   window rectangle moved to 0,0. A child's rectangle is kept in its parent's client coordinates; a
//   top-level window's in screen coordinates.
// - SetWindowPos and MoveWindow send WM_SIZE (SIZE_RESTORED, client width and height) when the size
//   changes. SetWindowPos with SWP_SHOWWINDOW or SWP_HIDEWINDOW that changes the visibility sends one
//   WM_WINDOWPOSCHANGED (the call's position, size and flags) after the change, and no WM_SHOWWINDOW,
//   as Windows does; ShowWindow sends both (Windows/User.h). Neither message is journaled. A new window goes to the bottom of its siblings' z-order.
// - Journal "win.msg" (test mode), windows named by class, and ":<id>" for a child with an id
//   ("#32770:129"):
//     "SetWindowPos <window> <x>,<y>,<cx>,<cy> <after> 0x<flags>" (after: a window, "top", "bottom",
//       "topmost", "notopmost"; "-" with SWP_NOZORDER); MoveWindow journals as SetWindowPos with
//       SWP_NOZORDER, plus SWP_NOREDRAW when not repainting;
//     "WM_SETREDRAW <window> 0|1" (sent through SendMessageW);
//     "InvalidateRect <window> all|<l>,<t>,<r>,<b> <erase 0|1>";
//     "SetCursor <IDC_WAIT|IDC_ARROW|IDC_SIZEALL|none|0x...>".
// - DefWindowProcW keeps the window's text (WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH), WM_SETREDRAW's
//   flag, and carries out WM_SYSCOMMAND: SC_MAXIMIZE fills the screen (WM_SIZE SIZE_MAXIMIZED),
//   SC_MINIMIZE makes the window iconic keeping its rectangle (WM_SIZE SIZE_MINIMIZED, 0, 0),
//   SC_RESTORE puts the rectangle from before back (WM_SIZE SIZE_RESTORED), SC_CLOSE sends WM_CLOSE.
//   WM_SETICON keeps the icon and answers the previous one; WM_GETICON answers it.
// - Posted messages wait in one process-wide queue until PeekMessageW takes them; a message for a
//   window destroyed meanwhile is dropped when dispatched. The Windows reset empties the queue.
#pragma once

#include <Windows/Gdi.h>
#include <Windows/User.h>

#include <cstdint>
#include <string>

inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_HELP = 0x0053;
inline constexpr UINT WM_GETICON = 0x007F;
inline constexpr UINT WM_SETICON = 0x0080;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_SIZING = 0x0214;

inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_EX_APPWINDOW = 0x00040000;

inline constexpr int SIZE_RESTORED = 0;
inline constexpr int SIZE_MINIMIZED = 1;
inline constexpr int SIZE_MAXIMIZED = 2;
inline constexpr int WMSZ_BOTTOMRIGHT = 8;

inline constexpr UINT SC_SIZE = 0xF000;
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MAXIMIZE = 0xF030;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;

inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int ICON_SMALL = 0;
inline constexpr int ICON_BIG = 1;

inline constexpr WORD LOWORD(std::uintptr_t value) { return static_cast<WORD>(value & 0xFFFF); }
inline constexpr WORD HIWORD(std::uintptr_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
inline constexpr WPARAM MAKEWPARAM(WORD low, WORD high) { return static_cast<WPARAM>(DWORD(low) | (DWORD(high) << 16)); }
inline constexpr LPARAM MAKELPARAM(WORD low, WORD high) { return static_cast<LPARAM>(DWORD(low) | (DWORD(high) << 16)); }

// What WM_GETMINMAXINFO fills: the maximised size and place, and the tracking limits.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

// The header of every WM_NOTIFY.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

// What WM_HELP's lParam points at; an empty record is all zeros but its size.
struct HELPINFO {
  UINT cbSize;
  int iContextType;
  int iCtrlId;
  HANDLE hItemHandle;
  DWORD_PTR dwContextId;
  POINT MousePos;
};

// ---- Geometry and z-order ----------------------------------------------------------------------
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;
// What WM_WINDOWPOSCHANGED's lParam points at.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_CHILD = 5;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXICON = 11;
inline constexpr int SM_CYICON = 12;

// FALSE (and the rectangle untouched) for a window that does not exist.
KVS_WINDOWS_API BOOL GetWindowRect(HWND window, RECT* rect);  // screen coordinates
KVS_WINDOWS_API BOOL GetClientRect(HWND window, RECT* rect);  // 0, 0, width, height
KVS_WINDOWS_API BOOL ScreenToClient(HWND window, POINT* point);
KVS_WINDOWS_API BOOL ClientToScreen(HWND window, POINT* point);
// Maps points from one window's client coordinates to another's (null: the screen); answers the
// offset as MAKELONG(dx, dy) of the low words.
KVS_WINDOWS_API int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Position (in the parent's client coordinates for a child), size and z-order; see the notes.
KVS_WINDOWS_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
KVS_WINDOWS_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
// GW_CHILD: the top child; GW_HWNDNEXT/PREV: the sibling below/above; FIRST/LAST among siblings.
KVS_WINDOWS_API HWND GetWindow(HWND window, UINT command);
KVS_WINDOWS_API BOOL IsIconic(HWND window);
KVS_WINDOWS_API BOOL IsZoomed(HWND window);
KVS_WINDOWS_API int GetSystemMetrics(int index);  // the screen's size; icons 32 by 32; else 0

// ---- Text ------------------------------------------------------------------------------------------
// Through WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH.
KVS_WINDOWS_API BOOL SetWindowTextW(HWND window, LPCWSTR text);
KVS_WINDOWS_API int GetWindowTextW(HWND window, LPWSTR buffer, int size);
KVS_WINDOWS_API int GetWindowTextLengthW(HWND window);

// ---- Painting --------------------------------------------------------------------------------------
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
};
// Marks the window as needing a paint; journaled (see the notes). A null rectangle is the whole
// client area.
KVS_WINDOWS_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Sends WM_PAINT when the window needs a paint.
KVS_WINDOWS_API BOOL UpdateWindow(HWND window);
// A DC of the window (GetDC) and the client rectangle to paint; the window no longer needs a paint.
KVS_WINDOWS_API HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
KVS_WINDOWS_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

// ---- Posted messages -------------------------------------------------------------------------------
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
// Queues the message; FALSE for a window that does not exist (a null window is refused too).
KVS_WINDOWS_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The oldest queued message for the window or its descendants (null: any) within the range
// (0, 0: any); FALSE when there is none.
KVS_WINDOWS_API BOOL PeekMessageW(MSG* message, HWND window, UINT first, UINT last, UINT remove);
// Sends the message to its window; 0 when the window is gone.
KVS_WINDOWS_API LRESULT DispatchMessageW(const MSG* message);

namespace kvs::standin {
// Dispatches every queued message, including those dispatching posts; answers how many.
KVS_WINDOWS_API int PumpMessages();
// The window as the journal names it ("#32770", "Button:1003"); "none" for no window.
KVS_WINDOWS_API std::string WindowLabel(HWND window);
// Sets the window's rectangle (parent client coordinates) as the system does when a person sizes it:
// nothing journaled; WM_SIZE of the type when the size changed (always: also when it did not).
KVS_WINDOWS_API void PlaceWindow(HWND window, const RECT& rect, int sizeType, bool always);
// Called for each window after its WM_DESTROY and its children's destruction, while it is still a
// window (the framework forgets its window objects there). One observer for the process; null
// removes it.
KVS_WINDOWS_API void SetWindowDestroyObserver(void (*observer)(HWND));
}  // namespace kvs::standin

// ---- System menu -----------------------------------------------------------------------------------
// Menus are lists of items (separators and strings with ids). A window's system menu is made on its
// first GetSystemMenu with Restore, Move, Size, Minimize, Maximize, a separator and Close; revert TRUE
// puts the standard menu back and answers null. The reset forgets every menu.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_POPUP = 0x0010;  // the id argument is the submenu's handle
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_MOUSESELECT = 0x8000;  // WM_MENUSELECT's flags (high word of wParam)
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
KVS_WINDOWS_API HMENU GetSystemMenu(HWND window, BOOL revert);
KVS_WINDOWS_API HMENU CreatePopupMenu();
KVS_WINDOWS_API BOOL DestroyMenu(HMENU menu);
// FALSE for a menu that does not exist.
KVS_WINDOWS_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR id, LPCWSTR text);
KVS_WINDOWS_API int GetMenuItemCount(HMENU menu);  // -1 for no menu
// The item's id; 0 for a separator, -1 (as UINT) out of range.
KVS_WINDOWS_API UINT GetMenuItemID(HMENU menu, int position);
// The item's text, as LoadStringW copies (MF_BYCOMMAND or MF_BYPOSITION); 0 when not found.
KVS_WINDOWS_API int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags);

// ---- Cursors and icons -----------------------------------------------------------------------------
// System cursors are fixed handles; SetCursor journals (see the notes) and answers the previous one.
inline const LPCWSTR IDC_ARROW = reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(32512));
inline const LPCWSTR IDC_WAIT = reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(32514));
inline const LPCWSTR IDC_SIZEALL = reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(32646));
KVS_WINDOWS_API HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
// The mouse's last point in screen coordinates: where the script's last mouse event put it (the
// hooks' deliverMouse and the drag steps), or SetCursorPos; 0,0 after the reset. FALSE for a null
// pointer.
KVS_WINDOWS_API BOOL GetCursorPos(POINT* point);
KVS_WINDOWS_API BOOL SetCursorPos(int x, int y);
KVS_WINDOWS_API HCURSOR SetCursor(HCURSOR cursor);
KVS_WINDOWS_API HCURSOR GetCursor();
// An icon is a token for (module, integer id), the same handle each time; nothing is read. A name
// that is not an integer id answers null.
KVS_WINDOWS_API HICON LoadIconW(HINSTANCE module, LPCWSTR name);
// Journaled to "win.gdi" as "DrawIcon <x>,<y> icon <id>" with the DC's state; FALSE for an icon that
// LoadIconW did not give.
KVS_WINDOWS_API BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
