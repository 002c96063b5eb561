// The dialog host's actions: a person's input to a running dialog, sent as the messages it makes.
#include <MFC/DialogHost.h>

#include <MFC/AfxWin.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace kvs::standin::mfc {

namespace {

std::string Hex(UINT value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string RectText(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

void Journal(const char* kind, HWND window, const std::string& rest) {
  kvs::testing::record("win.msg", kind, WindowLabel(window) + (rest.empty() ? "" : " " + rest));
}

bool IsClass(HWND window, const WCHAR* name) { return CompareNoCase(GetWindowClassName(window), name) == 0; }

// The control a person can reach: present, shown with every parent up to the dialog, enabled.
HWND Reachable(HWND dialog, int id, const char* action) {
  const HWND control = FindDialogControl(dialog, id);
  const std::string where = std::string(action) + " on control " + std::to_string(id) + " of " + WindowLabel(dialog) + ": ";
  if (!control) kvs::testing::misuse(where + "no such control");
  for (HWND walk = control; walk && walk != dialog; walk = GetParent(walk))
    if (!IsWindowVisible(walk)) kvs::testing::misuse(where + "hidden");
  if (!IsWindowEnabled(control)) kvs::testing::misuse(where + "disabled");
  return control;
}

LRESULT SendNotify(HWND control, int code) {
  const HWND parent = GetParent(control);
  NMHDR header{control, static_cast<UINT_PTR>(GetDlgCtrlID(control)), static_cast<UINT>(code)};
  Journal("WM_NOTIFY", parent, std::to_string(GetDlgCtrlID(control)) + " " + std::to_string(code));
  return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

void SelectInTab(HWND tab, int index) {
  if (index < 0 || index >= static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)))
    kvs::testing::misuse("select: tab " + std::to_string(GetDlgCtrlID(tab)) + " has no item " + std::to_string(index));
  if (SendNotify(tab, TCN_SELCHANGING)) return;
  Journal("TCM_SETCURSEL", tab, std::to_string(index));
  SendMessageW(tab, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendNotify(tab, TCN_SELCHANGE);
}

void SelectInCombo(HWND combo, int index) {
  Journal("CB_SETCURSEL", combo, std::to_string(index));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  NotifyParent(combo, CBN_SELCHANGE);
  SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
}

void CheckIndex(HWND combo, int index) {
  if (index < 0 || index >= static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0))) {
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    kvs::testing::misuse("select: combo " + std::to_string(GetDlgCtrlID(combo)) + " has no item " +
                         std::to_string(index));
  }
}

}  // namespace

void EnterText(HWND dialog, int id, const std::u16string& text) {
  const HWND control = Reachable(dialog, id, "text");
  const bool combo = IsClass(control, WC_COMBOBOXW);
  if (!combo && !IsClass(control, WC_EDITW)) kvs::testing::misuse("text: control " + std::to_string(id) + " takes no text");
  if (!combo && (GetWindowLongW(control, GWL_STYLE) & ES_READONLY))
    kvs::testing::misuse("text: edit " + std::to_string(id) + " is read-only");
  Journal("WM_SETTEXT", control, kvs::testing::text(text));
  SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  NotifyParent(control, combo ? CBN_EDITCHANGE : EN_CHANGE);
}

void Click(HWND dialog, int id) {
  const HWND control = Reachable(dialog, id, "click");
  const DWORD type = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & BS_TYPEMASK;
  if (!IsClass(control, WC_BUTTONW) || type == BS_GROUPBOX)
    kvs::testing::misuse("click: control " + std::to_string(id) + " is not a button");
  Journal("BM_CLICK", control, "");
  SendMessageW(control, BM_CLICK, 0, 0);
}

void SelectItem(HWND dialog, int id, int index) {
  const HWND control = Reachable(dialog, id, "select");
  if (IsClass(control, WC_TABCONTROLW)) return SelectInTab(control, index);
  if (!IsClass(control, WC_COMBOBOXW)) kvs::testing::misuse("select: control " + std::to_string(id) + " has no items");
  SendMessageW(control, CB_SHOWDROPDOWN, TRUE, 0);
  CheckIndex(control, index);
  SelectInCombo(control, index);
}

void SelectItemText(HWND dialog, int id, const std::u16string& text) {
  const HWND control = Reachable(dialog, id, "select");
  if (!IsClass(control, WC_COMBOBOXW)) kvs::testing::misuse("select: control " + std::to_string(id) + " is not a combo box");
  SendMessageW(control, CB_SHOWDROPDOWN, TRUE, 0);
  const auto index = static_cast<int>(SendMessageW(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                   reinterpret_cast<LPARAM>(text.c_str())));
  if (index < 0) {
    SendMessageW(control, CB_SHOWDROPDOWN, FALSE, 0);
    kvs::testing::misuse("select: combo " + std::to_string(id) + " has no item \"" + kvs::testing::text(text) + "\"");
  }
  SelectInCombo(control, index);
}

void Check(HWND dialog, int id, bool checked) {
  const HWND control = Reachable(dialog, id, "check");
  const DWORD type = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE)) & BS_TYPEMASK;
  if (!IsClass(control, WC_BUTTONW) || (type != BS_AUTOCHECKBOX && type != BS_AUTORADIOBUTTON))
    kvs::testing::misuse("check: control " + std::to_string(id) + " is not a check box or radio button");
  if (type == BS_AUTORADIOBUTTON && !checked)
    kvs::testing::misuse("check: radio button " + std::to_string(id) + " cannot be unchecked by a click");
  const bool now = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (now == checked) return;
  Journal("BM_CLICK", control, "");
  SendMessageW(control, BM_CLICK, 0, 0);
}

void Notify(HWND dialog, int id, int code) {
  const HWND control = Reachable(dialog, id, "notify");
  if (code < 0) {
    SendNotify(control, code);
    return;
  }
  NotifyParent(control, static_cast<WORD>(code));
}

void SysCommand(HWND dialog, UINT command) {
  if (!IsWindow(dialog)) kvs::testing::misuse("sysCommand: no dialog");
  Journal("WM_SYSCOMMAND", dialog, Hex(command));
  SendMessageW(dialog, WM_SYSCOMMAND, command, 0);
}

void Resize(HWND dialog, int width, int height) {
  RECT rect{};
  if (!GetWindowRect(dialog, &rect)) kvs::testing::misuse("resize: no dialog");
  MINMAXINFO info{};
  info.ptMaxSize = POINT{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  info.ptMaxTrackSize = info.ptMaxSize;
  Journal("WM_GETMINMAXINFO", dialog, "");
  SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  width = std::clamp<int>(width, info.ptMinTrackSize.x, std::max(info.ptMinTrackSize.x, info.ptMaxTrackSize.x));
  height = std::clamp<int>(height, info.ptMinTrackSize.y, std::max(info.ptMinTrackSize.y, info.ptMaxTrackSize.y));
  RECT sizing{rect.left, rect.top, rect.left + width, rect.top + height};
  Journal("WM_SIZING", dialog, std::to_string(WMSZ_BOTTOMRIGHT) + " " + RectText(sizing));
  SendMessageW(dialog, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&sizing));
  // The new rectangle in the parent's client coordinates (a top-level dialog's are the screen's).
  if (const HWND parent = GetParent(dialog)) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&sizing), 2);
  const int cx = sizing.right - sizing.left;
  const int cy = sizing.bottom - sizing.top;
  Journal("WM_SIZE", dialog, std::to_string(SIZE_RESTORED) + " " + std::to_string(cx) + "," + std::to_string(cy));
  PlaceWindow(dialog, sizing, SIZE_RESTORED, true);
}

}  // namespace kvs::standin::mfc
