// The dialog host's actions: what a person does to a running dialog, as messages. The script steps
// (MFC/Testing/DialogTesting.h) call these, and so does a presenter that shows dialogs to a person.
//
// Implementation notes:
// - The control is the dialog's descendant with that id (kvs::standin::FindDialogControl). Acting on a
//   control that is missing, hidden (itself or a parent up to the dialog) or disabled is misuse, as a
//   person cannot reach it; so is typing into a read-only edit or clicking a group box.
// - Journal "win.msg" (test mode), windows named as in Windows/WindowPos.h:
//     control notifications: "WM_COMMAND <parent> <id> <code>", "WM_NOTIFY <parent> <id> <code>";
//     "WM_SETTEXT <control> <text>", "BM_CLICK <control>", "CB_SETCURSEL <control> <index>",
//     "TCM_SETCURSEL <control> <index>", "WM_SYSCOMMAND <dialog> 0x<command>",
//     "WM_GETMINMAXINFO <dialog>", "WM_SIZING <dialog> <side> <l>,<t>,<r>,<b>",
//     "WM_SIZE <dialog> <type> <cx>,<cy>".
#pragma once

#include <MFC/Afx.h>

#include <string>

namespace kvs::standin::mfc {

// Types the text into an edit or a drop-down combo: WM_SETTEXT, then EN_CHANGE (edit) or
// CBN_EDITCHANGE (combo) to the parent.
KVS_MFC_API void EnterText(HWND dialog, int id, const std::u16string& text);
// A click: BM_CLICK (the button keeps its check state and notifies BN_CLICKED).
KVS_MFC_API void Click(HWND dialog, int id);
// A combo box: CB_SHOWDROPDOWN (CBN_DROPDOWN), CB_SETCURSEL, CBN_SELCHANGE, CB_SHOWDROPDOWN
// (CBN_CLOSEUP). A tab control: TCN_SELCHANGING (a non-zero answer keeps the page), TCM_SETCURSEL,
// TCN_SELCHANGE. An index out of range is misuse.
KVS_MFC_API void SelectItem(HWND dialog, int id, int index);
// The same for the combo item with exactly that text (ignoring case), looked up after the list
// dropped down (its owner may fill it then); a text not in the list is misuse.
KVS_MFC_API void SelectItemText(HWND dialog, int id, const std::u16string& text);
// A check box or radio button brought to the state by a click; nothing when it is there already.
// Unchecking a radio button is misuse.
KVS_MFC_API void Check(HWND dialog, int id, bool checked);
// The control's notification to its parent: WM_NOTIFY for a negative code, else WM_COMMAND.
KVS_MFC_API void Notify(HWND dialog, int id, int code);
// A system-menu command: WM_SYSCOMMAND to the dialog.
KVS_MFC_API void SysCommand(HWND dialog, UINT command);
// Dragging the bottom-right corner to that size: WM_GETMINMAXINFO (tracking limits start at 0,0 and
// the screen's size), the size clamped to them, WM_SIZING with the new rectangle, the rectangle as the
// handler left it applied, and WM_SIZE (SIZE_RESTORED).
KVS_MFC_API void Resize(HWND dialog, int width, int height);

}  // namespace kvs::standin::mfc
