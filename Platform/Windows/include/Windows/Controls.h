// Built-in controls: the combo box (strings, sorting, item data, font, selection, edit text, drop-down),
// buttons (push, check boxes, radio buttons in groups, group boxes), edits, statics, the tab control,
// and owner-drawn items.
//
// Implementation notes: a window of the built-in class "ComboBox" keeps its own list of items (text and
// data) and font. CB_ADDSTRING reads the window's style at the time of the call: with CBS_SORT it
// inserts after the last item that does not sort after the new text, ignoring case (CompareNoCase);
// CB_INSERTSTRING never sorts. An owner-drawn box without CBS_HASSTRINGS keeps lParam as the item's
// data and no text (and does not sort). Messages the control does not implement answer 0 and are
// journaled to "win.unhandled" as "ComboBox 0x<message>".
// The combo's edit text is its window text (WM_SETTEXT/WM_GETTEXT); CB_SETCURSEL and CB_SELECTSTRING
// put the chosen item's text there, CB_RESETCONTENT empties it and the selection. CB_SHOWDROPDOWN
// sends the parent WM_COMMAND with CBN_DROPDOWN (TRUE) or CBN_CLOSEUP (FALSE). CB_FINDSTRING finds a
// prefix, CB_FINDSTRINGEXACT a whole text, both ignoring case, searching after the start index and
// wrapping (-1: from the first).
//
// Buttons ("Button"): BM_GETCHECK/BM_SETCHECK keep the check state; BM_CLICK is a person's click: an
// automatic check box toggles, an automatic radio button is checked and the automatic radio buttons of
// its group are unchecked (a group runs from a control with WS_GROUP to the next one), then the parent
// gets WM_COMMAND BN_CLICKED. A disabled button ignores BM_CLICK.
// Edits ("Edit") and statics ("Static") keep their window text; EM_SETREADONLY sets ES_READONLY.
// The tab control ("SysTabControl32"): items with text and lParam; inserting into an empty control
// selects item 0; TCM_SETCURSEL sends no notification (TCN_SELCHANGING/TCN_SELCHANGE come from a
// person's selection, Windows/Dialogs.h's callers). Unimplemented messages of these controls answer 0
// silently (the default window procedure).
#pragma once

#include <Windows/Gdi.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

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

inline constexpr UINT CB_LIMITTEXT = 0x0141;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr int CB_OKAY = 0;
inline constexpr int CB_ERR = -1;

inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;

// ---- Buttons ----
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT BST_UNCHECKED = 0;
inline constexpr UINT BST_CHECKED = 1;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr const WCHAR* WC_BUTTONW = u"Button";

// ---- Edits and statics ----
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_AUTOVSCROLL = 0x0040;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_READONLY = 0x0800;
inline constexpr DWORD ES_WANTRETURN = 0x1000;
inline constexpr UINT EM_SETSEL = 0x00B1;
inline constexpr UINT EM_SETREADONLY = 0x00CF;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr const WCHAR* WC_EDITW = u"Edit";
inline constexpr const WCHAR* WC_STATICW = u"Static";

// ---- Tab control ----
inline constexpr const WCHAR* WC_TABCONTROLW = u"SysTabControl32";
inline constexpr UINT TCM_GETITEMCOUNT = 0x1304;
inline constexpr UINT TCM_DELETEITEM = 0x1308;
inline constexpr UINT TCM_DELETEALLITEMS = 0x1309;
inline constexpr UINT TCM_GETCURSEL = 0x130B;
inline constexpr UINT TCM_SETCURSEL = 0x130C;
inline constexpr UINT TCM_GETITEMW = 0x133C;
inline constexpr UINT TCM_SETITEMW = 0x133D;
inline constexpr UINT TCM_INSERTITEMW = 0x133E;
inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_PARAM = 0x0008;
inline constexpr int TCN_SELCHANGE = -551;
inline constexpr int TCN_SELCHANGING = -552;

struct TCITEMW {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPWSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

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
