// Whether ncurses can drive the terminal TERM names, asked before a dialog is made. Kept apart:
// term.h defines a macro for every terminal capability (columns, lines, ...).
#include "present/TerminalProbe.h"

#include <unistd.h>

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace kvs::standin::mfc {

bool TerminalDescribed() {
  // With a status out-parameter setupterm reports a missing or unusable description instead of
  // printing it and ending the program, as initscr does.
  int status = 0;
  TERMINAL* previous = cur_term;
  if (setupterm(nullptr, STDOUT_FILENO, &status) != OK) return false;
  // A terminal that cannot place the cursor (TERM=dumb) cannot show a dialog either.
  const char* placing = tigetstr("cup");
  const bool usable = placing && placing != reinterpret_cast<const char*>(-1);
  del_curterm(set_curterm(previous));
  return usable;
}

}  // namespace kvs::standin::mfc
