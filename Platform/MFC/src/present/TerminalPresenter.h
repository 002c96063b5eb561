// The terminal presenter: modal dialogs shown on the terminal in a program and worked by keys.
#pragma once

#include <MFC/Afx.h>

namespace kvs::standin::mfc {

// Whether a program's DoModal shows its dialog on the terminal: standard input and output are both
// terminals and ncurses knows the terminal TERM names (asked only outside the test main).
bool TerminalPresenterWanted();

// Shows the made dialog (over any that run already) and turns keys into the dialog host's actions
// until EndDialog ends it. drainPosted dispatches the posted messages as the modal loop does; it runs
// before each key. The screen is set up by the outermost dialog and given back when it ends, also
// when an exception leaves; the message-box hook is installed and standard error held meanwhile.
// False, with nothing shown, when the screen cannot be opened on the terminal.
bool PresentModal(HWND dialog, void (*drainPosted)(HWND dialog));

}  // namespace kvs::standin::mfc
