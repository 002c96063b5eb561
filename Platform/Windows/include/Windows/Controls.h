// Built-in controls: the combo box (strings, sorting, item data, font) and owner-drawn items.
//
// Implementation notes: a window of the built-in class "ComboBox" keeps its own list of items (text and
// data) and font. CB_ADDSTRING reads the window's style at the time of the call: with CBS_SORT it
// inserts after the last item that does not sort after the new text, ignoring case (CompareNoCase);
// CB_INSERTSTRING never sorts. An owner-drawn box without CBS_HASSTRINGS keeps lParam as the item's
// data and no text (and does not sort). Messages the control does not implement answer 0 and are
// journaled to "win.unhandled" as "ComboBox 0x<message>".
#pragma once

#include <Windows/Gdi.h>
#include <Windows/User.h>

inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_DRAWITEM = 0x002B;

inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;

inline constexpr DWORD CBS_DROPDOWN = 0x0002;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
inline constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr DWORD CBS_SORT = 0x0100;
inline constexpr DWORD CBS_HASSTRINGS = 0x0200;

inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr int CB_OKAY = 0;
inline constexpr int CB_ERR = -1;

// The class name of the built-in combo box; it is always registered (also after the test reset).
inline constexpr const WCHAR* WC_COMBOBOXW = u"ComboBox";

// Owner-drawn items.
inline constexpr UINT ODT_COMBOBOX = 3;
inline constexpr UINT ODA_DRAWENTIRE = 0x0001;
inline constexpr UINT ODS_SELECTED = 0x0001;
inline constexpr UINT ODS_GRAYED = 0x0002;
inline constexpr UINT ODS_DISABLED = 0x0004;
inline constexpr UINT ODS_FOCUS = 0x0010;
inline constexpr UINT ODS_COMBOBOXEDIT = 0x1000;

struct DRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

namespace kvs::standin {
// What a combo box sends its parent to draw one of its items: type ODT_COMBOBOX, the box's id, the item
// number as given (the box's count or beyond is passed on, as the owner must refuse it), ODA_DRAWENTIRE,
// the state, the box, the DC, the rectangle and the item's data (0 beyond the count). False, and the
// structure untouched, when the window is not a combo box.
KVS_WINDOWS_API bool MakeComboDrawItem(HWND combo, UINT item, UINT state, const RECT& rect, HDC dc,
                                       DRAWITEMSTRUCT& drawItem);
}  // namespace kvs::standin
