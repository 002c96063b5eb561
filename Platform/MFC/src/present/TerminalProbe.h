// The terminal presenter's probe of the terminal description.
#pragma once

namespace kvs::standin::mfc {

// Whether ncurses has a usable description of the terminal TERM names: false when TERM is unset,
// unknown, or names a terminal that cannot place the cursor. Prints nothing and leaves no terminal set
// up.
bool TerminalDescribed();

}  // namespace kvs::standin::mfc
