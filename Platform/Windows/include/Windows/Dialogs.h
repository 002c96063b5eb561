// Dialogs built from the templates of the resource tables (Windows/Resources.h), their dialog
// procedures, and the dialog-item helpers.
//
// Implementation notes:
// - A dialog is a window of the built-in class "#32770". Dialog units become pixels with the base
//   units of the template font, fixed at 6 by 13 pixels: x * 6 / 4 and y * 13 / 8 (rounded).
// - Creation: the dialog's window is made hidden (its template style without WS_VISIBLE; a child when
//   the style has WS_CHILD), at the template's place in the parent's client area, or centred on the
//   screen with DS_CENTER, or at 0,0 for another top-level dialog. Then each control in template order
//   (WS_CHILD added, bottom of the z-order, so z-order is template order); then WM_INITDIALOG with the
//   caller's parameter; then the dialog is shown when the template has WS_VISIBLE. No focus is set.
// - The class's procedure (DefDlgProcW) calls the dialog procedure first. A procedure answering
//   non-zero handled the message: WM_INITDIALOG and WM_QUERYDRAGICON answer that value, others the
//   DWLP_MSGRESULT value. Otherwise the default: WM_CLOSE sends WM_COMMAND IDCANCEL, everything else
//   goes to DefWindowProcW.
// - EndDialog only marks the dialog as ended with its result (the modal loop of the framework ends
//   on it); the window stays until destroyed.
#pragma once

#include <Windows/Controls.h>
#include <Windows/Resources.h>
#include <Windows/WindowPos.h>

inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr DWORD DS_MODALFRAME = 0x80;
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr int DWLP_MSGRESULT = 0;
inline constexpr int DWLP_DLGPROC = 8;
inline constexpr int DWLP_USER = 16;
inline constexpr int IDHELP = 9;

using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// A modeless dialog from the module's template (an integer id); null when the template is missing.
KVS_WINDOWS_API HWND CreateDialogParamW(HINSTANCE module, LPCWSTR templateName, HWND parent, DLGPROC procedure,
                                        LPARAM param);
KVS_WINDOWS_API HWND CreateDialogIndirectParamW(HINSTANCE module, const DialogResource* dialog, HWND parent,
                                                DLGPROC procedure, LPARAM param);
KVS_WINDOWS_API LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
KVS_WINDOWS_API BOOL EndDialog(HWND dialog, INT_PTR result);
// DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER of a dialog, GWL_* of any window; 0 otherwise.
KVS_WINDOWS_API LONG_PTR GetWindowLongPtrW(HWND window, int index);
KVS_WINDOWS_API LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
// Dialog units to pixels in place.
KVS_WINDOWS_API BOOL MapDialogRect(HWND dialog, RECT* rect);

// The first child with that id (z-order); null when none.
KVS_WINDOWS_API HWND GetDlgItem(HWND dialog, int id);
KVS_WINDOWS_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
KVS_WINDOWS_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size);
KVS_WINDOWS_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
KVS_WINDOWS_API UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks one button of the range and unchecks the others.
KVS_WINDOWS_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
KVS_WINDOWS_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);

namespace kvs::standin {
// Whether EndDialog ended the dialog, and its result.
KVS_WINDOWS_API bool DialogEnded(HWND dialog, INT_PTR* result);
// The default processing of a dialog's message, without calling its dialog procedure.
KVS_WINDOWS_API LRESULT DefaultDialogProcessing(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The descendant with that id, searched breadth first (the dialog's own controls before those of
// its pages); null when none.
KVS_WINDOWS_API HWND FindDialogControl(HWND dialog, int id);
// The control's notification to its parent: WM_COMMAND with its id and the code, journaled to
// "win.msg" as "WM_COMMAND <parent> <id> <code>" (the built-in controls notify through it).
KVS_WINDOWS_API void NotifyParent(HWND control, WORD code);
// The template's place in pixels.
KVS_WINDOWS_API RECT DialogUnitsToPixels(short x, short y, short cx, short cy);
}  // namespace kvs::standin
