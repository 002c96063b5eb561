// Dialogs from templates: creation, the dialog class's procedure, EndDialog, and dialog items.
#include <Windows/Dialogs.h>

#include <Windows/Testing/Testing.h>

#include "user/BuiltInControls.h"
#include "user/ComboBox.h"
#include "user/WindowRegistry.h"

#include <deque>
#include <map>

namespace kvs::standin {

namespace {

// Kept beside the window, keyed by its handle, from the moment CreateDialogIndirectParamW has its
// window until WM_DESTROY. A window without an entry is treated as no dialog by the functions
// below.
struct DialogData {
  DLGPROC procedure = nullptr;
  // DefDlgProcW returns this once the procedure reports a message as handled. It is not cleared
  // between messages, so a handler that cares about its answer has to set DWLP_MSGRESULT each
  // time.
  LONG_PTR messageResult = 0;
  LONG_PTR user = 0;
  bool ended = false;
  INT_PTR result = 0;
};

// The reset empties the map in place. Map nodes do not move, so a pointer from DataOf survives the
// creation of other dialogs, but not the erasing of its own entry.
std::map<HWND, DialogData>& Dialogs() {
  static auto* dialogs = [] {
    auto* made = new std::map<HWND, DialogData>();
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.dialogs", [made] { made->clear(); });
    return made;
  }();
  return *dialogs;
}

// Null when the window has no entry. Look the pointer up again after running a dialog procedure,
// which may have destroyed the dialog.
DialogData* DataOf(HWND dialog) {
  auto found = Dialogs().find(dialog);
  return found == Dialogs().end() ? nullptr : &found->second;
}

// Rounds to the nearest integer, halves away from zero: 7 * 6 / 4 is 10.5, computed as (42 + 2) /
// 4 = 11, and -7 gives (-42 - 2) / 4 = -11. The product is formed in 64 bits so that it cannot
// overflow.
int Scale(int value, int numerator, int denominator) {
  const long long scaled = static_cast<long long>(value) * numerator;
  return static_cast<int>((scaled + (scaled >= 0 ? denominator / 2 : -denominator / 2)) / denominator);
}

// WM_DESTROY goes straight to the dialog procedure and its answer is ignored. Every other message
// takes the DefDlgProcW path.
LRESULT DialogClassProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    DialogData* data = DataOf(dialog);
    const DLGPROC procedure = data ? data->procedure : nullptr;
    if (procedure) procedure(dialog, message, wParam, lParam);
    // Erased only after the procedure has run, so that it can still read its DWLP_ values during
    // WM_DESTROY. Erasing by key also works when the entry has gone in the meantime.
    Dialogs().erase(dialog);
    return 0;
  }
  return DefDlgProcW(dialog, message, wParam, lParam);
}

LRESULT StaticProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The "#32770" name has to stay equal to the one CreateDialogIndirectParamW passes, or dialogs
// would not reach DialogClassProcedure.
const std::vector<BuiltInClass>& BuiltInControlClasses() {
  static const std::vector<BuiltInClass> classes = {{WC_BUTTONW, ButtonProcedure},
                                                    {WC_EDITW, EditProcedure},
                                                    {WC_STATICW, StaticProcedure},
                                                    {WC_TABCONTROLW, TabControlProcedure},
                                                    {u"#32770", DialogClassProcedure}};
  return classes;
}

// Uses fixed base units of 6 by 13 pixels whatever the dialog's font: x counts in quarters of 6, y
// in eighths of 13. Position and size are rounded separately, so equal sizes stay equal wherever
// they are placed. For example 10, 8, 50, 14 becomes left 15, top 13, right 90, bottom 36.
RECT DialogUnitsToPixels(short x, short y, short cx, short cy) {
  const int left = Scale(x, 6, 4);
  const int top = Scale(y, 13, 8);
  return RECT{left, top, left + Scale(cx, 6, 4), top + Scale(cy, 13, 8)};
}

// Writes the result only when it returns true. The answer is lost once WM_DESTROY has erased the
// entry, so ask before destroying the dialog.
bool DialogEnded(HWND dialog, INT_PTR* result) {
  const DialogData* data = DataOf(dialog);
  if (!data || !data->ended) return false;
  if (result) *result = data->result;
  return true;
}

// Closing is turned into the command of a Cancel button, so a procedure that handles IDCANCEL
// handles the close box too.
LRESULT DefaultDialogProcessing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) return SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  return DefWindowProcW(dialog, message, wParam, lParam);
}

// Searches breadth first, so a direct child wins over a nested control with the same id. The
// dialog itself is not tested. GetDlgItem, by contrast, looks at direct children only.
HWND FindDialogControl(HWND dialog, int id) {
  std::deque<HWND> pending{dialog};
  while (!pending.empty()) {
    const HWND parent = pending.front();
    pending.pop_front();
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (GetDlgCtrlID(child) == id) return child;
      pending.push_back(child);
    }
  }
  return nullptr;
}

}  // namespace kvs::standin

using kvs::standin::DataOf;

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  kvs::standin::DialogData* data = DataOf(dialog);
  if (data && data->procedure) {
    const INT_PTR handled = data->procedure(dialog, message, wParam, lParam);
    if (handled) {
      // For these two messages the procedure's return value is itself the answer, for the others
      // it only says "handled".
      if (message == WM_INITDIALOG || message == WM_QUERYDRAGICON) return handled;
      // The procedure may have destroyed its dialog, which frees the entry that `data` pointed to.
      data = DataOf(dialog);
      return data ? data->messageResult : 0;
    }
  }
  return kvs::standin::DefaultDialogProcessing(dialog, message, wParam, lParam);
}

// Builds the dialog hidden, attaches the procedure, makes the controls, sends WM_INITDIALOG and
// shows the window last. The procedure therefore misses the messages sent during its own window's
// creation, but finds its controls in place at WM_INITDIALOG.
HWND CreateDialogIndirectParamW(HINSTANCE module, const DialogResource* dialog, HWND parent, DLGPROC procedure,
                                LPARAM param) {
  if (!dialog) return nullptr;
  const bool child = (dialog->style & WS_CHILD) != 0;
  RECT place = kvs::standin::DialogUnitsToPixels(dialog->x, dialog->y, dialog->cx, dialog->cy);
  // Centring keeps the size and replaces the position: 300 by 200 pixels on a 1920 by 1080 screen
  // lands at 810, 440.
  if (!child && (dialog->style & DS_CENTER)) {
    const LONG width = place.right - place.left;
    const LONG height = place.bottom - place.top;
    place = RECT{(GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0};
    place.right = place.left + width;
    place.bottom = place.top + height;
  } else if (!child) {
    // The template's position counts only for child dialogs; other uncentred ones start at 0, 0.
    place = RECT{0, 0, place.right - place.left, place.bottom - place.top};
  }
  const HWND window = CreateWindowExW(dialog->exStyle, u"#32770", dialog->caption, dialog->style & ~WS_VISIBLE,
                                      place.left, place.top, place.right - place.left, place.bottom - place.top,
                                      parent, nullptr, module, nullptr);
  if (!window) return nullptr;
  kvs::standin::Dialogs()[window].procedure = procedure;
  for (std::size_t i = 0; i < dialog->itemCount; ++i) {
    const DialogItemResource& item = dialog->items[i];
    const RECT rect = kvs::standin::DialogUnitsToPixels(item.x, item.y, item.cx, item.cy);
    // For a child window the menu argument carries the control id. A control that cannot be
    // created is skipped and the dialog is still made.
    CreateWindowExW(item.exStyle, item.className, item.text ? item.text : u"", item.style | WS_CHILD, rect.left,
                    rect.top, rect.right - rect.left, rect.bottom - rect.top, window,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), module, nullptr);
  }
  SendMessageW(window, WM_INITDIALOG, 0, param);
  // WM_INITDIALOG may already have destroyed the window, and showing it runs more handlers, hence
  // the second check before the handle is returned.
  if (IsWindow(window) && (dialog->style & WS_VISIBLE)) ShowWindow(window, SW_SHOW);
  return IsWindow(window) ? window : nullptr;
}

// Accepts integer ids only, that is pointer values from 1 to 0xFFFF; a template named by a string
// gives null.
HWND CreateDialogParamW(HINSTANCE module, LPCWSTR templateName, HWND parent, DLGPROC procedure, LPARAM param) {
  const auto id = reinterpret_cast<UINT_PTR>(templateName);
  if (!templateName || id >= 0x10000) return nullptr;
  return CreateDialogIndirectParamW(module, kvs::standin::FindDialogTemplate(module, static_cast<UINT>(id)), parent,
                                    procedure, param);
}

// Only notes the result for DialogEnded; the window stays alive. A second call replaces the first
// result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  kvs::standin::DialogData* data = DataOf(dialog);
  if (!data) return FALSE;
  data->ended = true;
  data->result = result;
  return TRUE;
}

// Style, extended style and id come from GetWindowLongW. The rest needs a dialog entry, and 0 may
// mean no dialog, an unknown index or a stored zero.
LONG_PTR GetWindowLongPtrW(HWND window, int index) {
  if (index == GWL_STYLE || index == GWL_EXSTYLE || index == GWL_ID) return GetWindowLongW(window, index);
  const kvs::standin::DialogData* data = DataOf(window);
  if (!data) return 0;
  switch (index) {
    case DWLP_MSGRESULT: return data->messageResult;
    case DWLP_DLGPROC: return reinterpret_cast<LONG_PTR>(data->procedure);
    case DWLP_USER: return data->user;
    default: return 0;
  }
}

// Returns the previous value. A new DWLP_DLGPROC takes effect with the next message, as the
// procedure is read afresh for each one.
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  if (index == GWL_STYLE || index == GWL_EXSTYLE || index == GWL_ID)
    return SetWindowLongW(window, index, static_cast<LONG>(value));
  kvs::standin::DialogData* data = DataOf(window);
  if (!data) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case DWLP_MSGRESULT: old = data->messageResult; data->messageResult = value; break;
    case DWLP_DLGPROC:
      old = reinterpret_cast<LONG_PTR>(data->procedure);
      data->procedure = reinterpret_cast<DLGPROC>(value);
      break;
    case DWLP_USER: old = data->user; data->user = value; break;
    default: break;
  }
  return old;
}

// Converts in place; the four arguments are computed before the rectangle is overwritten. Each is
// cut to 16 bits first, like the fields of a template.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
  if (!IsWindow(dialog) || !rect) return FALSE;
  *rect = kvs::standin::DialogUnitsToPixels(static_cast<short>(rect->left), static_cast<short>(rect->top),
                                            static_cast<short>(rect->right - rect->left),
                                            static_cast<short>(rect->bottom - rect->top));
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (GetDlgCtrlID(child) == id) return child;
  return nullptr;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) { return SetWindowTextW(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  return static_cast<UINT>(GetWindowTextW(GetDlgItem(dialog, id), buffer, size));
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  const HWND button = GetDlgItem(dialog, id);
  if (!button) return FALSE;
  SendMessageW(button, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  return static_cast<UINT>(SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

// Clears the other buttons of the range and skips ids without a control. With first 10, last 12
// and check 11, buttons 10 and 12 are cleared; a `check` outside the range clears them all.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id)
    if (HWND button = GetDlgItem(dialog, id)) SendMessageW(button, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(GetDlgItem(dialog, id), message, wParam, lParam);
}
