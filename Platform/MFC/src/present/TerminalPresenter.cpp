// The terminal presenter over ncursesw: draws the running dialogs' layout and sends each key as the
// dialog host's action, the one the script step of the same action calls.
#include "present/TerminalPresenter.h"

#include <MFC/DialogHost.h>
#include <MFC/TerminalLayout.h>
#include <Windows/Controls.h>
#include <Windows/Dialogs.h>
#include <Windows/Strings.h>
#include <Windows/WindowPos.h>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "present/TerminalProbe.h"

// Last: its macros (TRUE, OK, ERR) must not meet the Windows headers.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <ncursesw/curses.h>

namespace kvs::standin::mfc {

namespace {

// An Esc alone is told from an Alt combination (Esc and the key) within this many milliseconds.
constexpr int kEscapeDelayMs = 25;
constexpr int kEscape = 27;

enum class Action {
  None, Next, Previous, Enter, Cancel, Space, Backspace, Character, OpenList, NextTab, PreviousTab, SystemMenu,
  Resize, Up, Down, Left, Right,
  Gone  // the terminal's input ended: nobody can answer any more
};

struct Key {
  Action action = Action::None;
  char32_t ch = 0;
};

struct Screen {
  int depth = 0;  // dialogs running on the screen
  std::vector<HWND> dialogs;
  std::vector<SIZE> shownSizes;  // each dialog's size when it was shown: a resize never goes below it
  SCREEN* terminal = nullptr;
  bool utf8 = true;  // the terminal's code set: otherwise frames use the line-drawing set
  std::string previousLocale;
  MessageBoxHook previousHook = nullptr;
  // Standard error while the screen is up: held in memory and written out when the screen closes.
  int heldError = -1, savedError = -1;
};

Screen& State() {
  static Screen screen;
  return screen;
}

bool IsClass(HWND window, const WCHAR* name) { return CompareNoCase(GetWindowClassName(window), name) == 0; }
DWORD Style(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

std::u16string WindowText(HWND window) {
  std::u16string text(static_cast<std::size_t>(std::max(GetWindowTextLengthW(window), 0)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// ---- Keys ----

// The name ncurses gives a function key, extended names included ("kNXT5" for Ctrl-PgDn).
bool Named(wint_t code, const char* name) {
  const char* known = keyname(static_cast<int>(code));
  return known && std::strcmp(known, name) == 0;
}

Key ReadKey() {
  wint_t code = 0;
  const int kind = wget_wch(stdscr, &code);
  if (kind == ERR) return {errno == EINTR ? Action::None : Action::Gone};
  if (kind == KEY_CODE_YES) {
    switch (code) {
      case KEY_BTAB: return {Action::Previous};
      case KEY_ENTER: return {Action::Enter};
      case KEY_BACKSPACE: return {Action::Backspace};
      case KEY_RESIZE: return {Action::Resize};
      case KEY_UP: return {Action::Up};
      case KEY_DOWN: return {Action::Down};
      case KEY_LEFT: return {Action::Left};
      case KEY_RIGHT: return {Action::Right};
      default: break;
    }
    if (code == static_cast<wint_t>(KEY_F(4)) || Named(code, "kDN3")) return {Action::OpenList};
    if (Named(code, "kNXT5")) return {Action::NextTab};
    if (Named(code, "kPRV5")) return {Action::PreviousTab};
    return {};
  }
  switch (code) {
    case u'\t': return {Action::Next};
    case u'\r':
    case u'\n': return {Action::Enter};
    case u' ': return {Action::Space, U' '};
    case 8:
    case 127: return {Action::Backspace};
    case kEscape: {
      // Alt-Space and Alt-Down arrive as Esc and the key.
      wtimeout(stdscr, kEscapeDelayMs * 2);
      wint_t next = 0;
      const int nextKind = wget_wch(stdscr, &next);
      wtimeout(stdscr, -1);
      if (nextKind == ERR) return {Action::Cancel};
      if (nextKind == OK && next == u' ') return {Action::SystemMenu};
      if (nextKind == KEY_CODE_YES && next == KEY_DOWN) return {Action::OpenList};
      // An Esc typed just before another key: the Esc cancels and the key is read next.
      if (nextKind == KEY_CODE_YES)
        ungetch(static_cast<int>(next));
      else
        unget_wch(static_cast<wchar_t>(next));
      return {Action::Cancel};
    }
    default: break;
  }
  if (code < 0x20) return {};
  return {Action::Character, static_cast<char32_t>(code)};
}

// ---- Drawing ----

// Outside a UTF-8 code set: the frame's lines from the terminal's line-drawing set, the markers in
// ASCII, and '?' for a letter the code set lacks.
const cchar_t* LineDrawing(char32_t ch) {
  switch (ch) {
    case U'─':
      return WACS_HLINE;
    case U'│':
      return WACS_VLINE;
    case U'┌':
      return WACS_ULCORNER;
    case U'┐':
      return WACS_URCORNER;
    case U'└':
      return WACS_LLCORNER;
    case U'┘':
      return WACS_LRCORNER;
    default:
      return nullptr;
  }
}

char32_t Narrow(char32_t ch) {
  switch (ch) {
    case U'≡':
      return U'=';
    case U'•':
      return U'*';
    case U'▾':
      return U'v';
    default:
      break;
  }
  char bytes[MB_LEN_MAX];
  return std::wctomb(bytes, static_cast<wchar_t>(ch)) < 0 ? U'?' : ch;
}

void Render(const TerminalGrid& grid) {
  const bool utf8 = State().utf8;
  for (int row = 0; row < grid.rows(); ++row) {
    for (int column = 0; column < grid.columns(); ++column) {
      const TerminalCell& cell = grid.at(column, row);
      if (cell.ch == kWideRest) continue;  // drawn with the wide letter before it
      attr_t attributes = A_NORMAL;
      if (cell.attributes & kCellDim) attributes |= A_DIM;
      if (cell.attributes & kCellBold) attributes |= A_BOLD;
      if (cell.attributes & kCellReverse) attributes |= A_REVERSE;
      if (cell.attributes & kCellUnderline) attributes |= A_UNDERLINE;
      cchar_t shown;
      if (const cchar_t* line = utf8 ? nullptr : LineDrawing(cell.ch)) {
        shown = *line;
        shown.attr |= attributes;
      } else {
        const wchar_t text[3] = {static_cast<wchar_t>(utf8 ? cell.ch : Narrow(cell.ch)),
                                 static_cast<wchar_t>(utf8 ? cell.mark : 0), L'\0'};
        setcchar(&shown, text, attributes, 0, nullptr);
      }
      mvwadd_wch(stdscr, row, column, &shown);
    }
  }
  if (grid.cursorRow >= 0) {
    curs_set(1);
    wmove(stdscr, grid.cursorRow, grid.cursorColumn);
  } else {
    curs_set(0);
  }
  wrefresh(stdscr);
}

TerminalGrid Layout() {
  TerminalView view;
  view.columns = COLS;
  view.rows = LINES;
  view.dialogs = State().dialogs;
  view.focus = GetFocus();
  view.busy = GetCursor() == LoadCursorW(nullptr, IDC_WAIT);
  return LayoutDialogs(view);
}

// ---- Focus ----

bool Reachable(HWND dialog, HWND control) {
  if (!IsWindowEnabled(control)) return false;
  for (HWND walk = control; walk; walk = GetParent(walk)) {
    if (!IsWindowVisible(walk)) return false;
    if (walk == dialog) return true;
  }
  return false;
}

// The dialog's reachable tab stops: its controls in z-order (template order), each page's in its place.
void CollectTabStops(HWND dialog, HWND parent, std::vector<HWND>& stops) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsClass(child, u"#32770")) {
      if (IsWindowVisible(child)) CollectTabStops(dialog, child, stops);
    } else if ((Style(child) & WS_TABSTOP) && Reachable(dialog, child)) {
      stops.push_back(child);
    }
  }
}

std::vector<HWND> TabStops(HWND dialog) {
  std::vector<HWND> stops;
  CollectTabStops(dialog, dialog, stops);
  return stops;
}

void MoveFocus(HWND dialog, int step) {
  const auto stops = TabStops(dialog);
  if (stops.empty()) return;
  const auto at = std::find(stops.begin(), stops.end(), GetFocus());
  if (at == stops.end()) {
    SetFocus(step > 0 ? stops.front() : stops.back());
    return;
  }
  const auto count = static_cast<int>(stops.size());
  const int index = (static_cast<int>(at - stops.begin()) + step + count) % count;
  SetFocus(stops[static_cast<std::size_t>(index)]);
}

// The focus stays on a reachable control of the dialog; else it goes to the first tab stop.
void KeepFocus(HWND dialog) {
  const HWND focus = GetFocus();
  if (focus && focus != dialog && Reachable(dialog, focus)) return;
  const auto stops = TabStops(dialog);
  SetFocus(stops.empty() ? dialog : stops.front());
}

// The first reachable descendant matching the test, in tab order.
template <typename Test>
HWND FindReachable(HWND dialog, HWND parent, Test test) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (IsClass(child, u"#32770")) {
      if (HWND found = FindReachable(dialog, child, test)) return found;
    } else if (test(child) && Reachable(dialog, child)) {
      return child;
    }
  }
  return nullptr;
}

DWORD ButtonType(HWND control) { return IsClass(control, WC_BUTTONW) ? Style(control) & BS_TYPEMASK : 0xFFFF; }
bool IsPushButton(HWND control) {
  const DWORD type = ButtonType(control);
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// ---- Pop-up lists ----

// Lets the person choose from the list under the anchor; the index, or -1 when dismissed.
int ChooseFromList(const CellBox& anchor, const std::vector<std::u16string>& items, int chosen) {
  if (items.empty()) chosen = -1;
  for (;;) {
    TerminalGrid grid = Layout();
    LayoutPopupList(grid, anchor, items, chosen);
    Render(grid);
    const Key key = ReadKey();
    const int count = static_cast<int>(items.size());
    switch (key.action) {
      case Action::Up: if (count) chosen = (chosen + count - 1) % count; break;
      case Action::Down:
      case Action::OpenList: if (count) chosen = (chosen + 1) % count; break;
      case Action::Enter:
      case Action::Space: if (chosen >= 0) return chosen; break;
      case Action::Cancel:
      case Action::Gone: return -1;
      default: break;
    }
  }
}

// ---- The keys' actions ----

void OpenCombo(HWND dialog, HWND combo) {
  // CBN_DROPDOWN first: the owner may fill the list then.
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  std::vector<std::u16string> items;
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::u16string item(static_cast<std::size_t>(std::max<LRESULT>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0), 0)) + 1, u'\0');
    item.resize(static_cast<std::size_t>(
        std::max<LRESULT>(SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data())), 0)));
    items.push_back(std::move(item));
  }
  int current = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
  if (current < 0) current = 0;
  TerminalGrid grid = Layout();
  const CellBox* place = grid.PlaceOf(combo);
  const int chosen = ChooseFromList(place ? *place : CellBox{0, 0, COLS, 1}, items, current);
  if (chosen < 0) {
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    return;
  }
  SelectItem(dialog, GetDlgCtrlID(combo), chosen);
}

void OpenSystemMenu(HWND dialog) {
  if (!(Style(dialog) & WS_SYSMENU)) return;
  HMENU menu = GetSystemMenu(dialog, FALSE);
  std::vector<std::u16string> items;
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    WCHAR buffer[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), buffer, 256, MF_BYPOSITION);
    items.emplace_back(buffer);
    ids.push_back(id);
  }
  TerminalGrid grid = Layout();
  const CellBox* place = grid.PlaceOf(dialog);
  const int chosen = ChooseFromList(place ? *place : CellBox{0, 0, COLS, 1}, items, 0);
  if (chosen >= 0) SysCommand(dialog, ids[static_cast<std::size_t>(chosen)]);
}

void SwitchTab(HWND dialog, int step) {
  const HWND tab = FindReachable(dialog, dialog, [](HWND c) { return IsClass(c, WC_TABCONTROLW); });
  if (!tab) return;
  const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
  if (count <= 0) return;
  const int current = std::max(static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0)), 0);
  SelectItem(dialog, GetDlgCtrlID(tab), (current + step + count) % count);
}

// Enter: the focused push button, else the default one, else OK as a dialog answers it.
void PressEnter(HWND dialog) {
  const HWND focus = GetFocus();
  if (focus && IsPushButton(focus) && Reachable(dialog, focus)) return Click(dialog, GetDlgCtrlID(focus));
  if (HWND chosen = FindReachable(dialog, dialog, [](HWND c) { return ButtonType(c) == BS_DEFPUSHBUTTON; }))
    return Click(dialog, GetDlgCtrlID(chosen));
  if (HWND ok = FindDialogControl(dialog, IDOK); ok && Reachable(dialog, ok)) return Click(dialog, IDOK);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Esc: the Cancel button when the dialog has one, else IDCANCEL as a dialog answers it.
void PressEscape(HWND dialog) {
  if (HWND cancel = FindDialogControl(dialog, IDCANCEL); cancel && IsPushButton(cancel) && Reachable(dialog, cancel))
    return Click(dialog, IDCANCEL);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

bool TakesText(HWND control) {
  if (IsClass(control, WC_EDITW)) return !(Style(control) & ES_READONLY);
  return IsClass(control, WC_COMBOBOXW) && (Style(control) & 0x3) == CBS_DROPDOWN;
}

void EditText(HWND dialog, HWND control, const Key& key) {
  std::u16string text = WindowText(control);
  if (key.action == Action::Backspace) {
    if (text.empty()) return;
    const bool pair = text.size() >= 2 && text.back() >= 0xDC00 && text.back() < 0xE000;
    text.resize(text.size() - (pair ? 2 : 1));
  } else if (key.ch >= 0x10000) {
    text.push_back(static_cast<char16_t>(0xD800 + ((key.ch - 0x10000) >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + ((key.ch - 0x10000) & 0x3FF)));
  } else {
    text.push_back(static_cast<char16_t>(key.ch));
  }
  EnterText(dialog, GetDlgCtrlID(control), text);
}

void HandleKey(HWND dialog, const Key& key) {
  const HWND focus = GetFocus();
  const bool onControl = focus && focus != dialog && Reachable(dialog, focus);
  switch (key.action) {
    case Action::Next:
    case Action::Right:
    case Action::Down: return MoveFocus(dialog, 1);
    case Action::Previous:
    case Action::Left:
    case Action::Up: return MoveFocus(dialog, -1);
    case Action::Enter: return PressEnter(dialog);
    case Action::Cancel: return PressEscape(dialog);
    case Action::NextTab: return SwitchTab(dialog, 1);
    case Action::PreviousTab: return SwitchTab(dialog, -1);
    case Action::SystemMenu: return OpenSystemMenu(dialog);
    case Action::OpenList:
      if (onControl && IsClass(focus, WC_COMBOBOXW)) OpenCombo(dialog, focus);
      return;
    case Action::Resize:
      if (Style(dialog) & WS_THICKFRAME) {
        const SIZE size = TerminalDialogSize(COLS, LINES, State().shownSizes.back());
        Resize(dialog, size.cx, size.cy);
      }
      return;
    case Action::Space:
      if (onControl && IsClass(focus, WC_BUTTONW)) {
        const DWORD type = ButtonType(focus);
        if (type == BS_AUTORADIOBUTTON) return Check(dialog, GetDlgCtrlID(focus), true);
        if (type == BS_AUTOCHECKBOX)
          return Check(dialog, GetDlgCtrlID(focus), SendMessageW(focus, BM_GETCHECK, 0, 0) != BST_CHECKED);
        if (IsPushButton(focus)) return Click(dialog, GetDlgCtrlID(focus));
        return;
      }
      [[fallthrough]];
    case Action::Character:
    case Action::Backspace:
      if (onControl && TakesText(focus)) EditText(dialog, focus, key);
      return;
    case Action::None: return;
    case Action::Gone:
      // As without a terminal: the dialog answers Cancel.
      EndDialog(dialog, IDCANCEL);
      return;
  }
}

// ---- Message boxes ----

struct MessageButton {
  int answer;
  const char16_t* label;
};

std::vector<MessageButton> ButtonsOf(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"Yes"}, {IDNO, u"No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}};
    default: return {{IDOK, u"OK"}};
  }
}

int ShowMessageBox(HWND, std::u16string_view text, std::u16string_view caption, UINT type) {
  const auto buttons = ButtonsOf(type);
  TerminalForm form;
  form.caption = caption;
  std::u16string_view rest = text;
  for (;;) {
    const std::size_t end = rest.find(u'\n');
    std::u16string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    form.lines.emplace_back(line);
    if (end == std::u16string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  for (const auto& button : buttons) form.buttons.emplace_back(button.label);
  const int preferred = DefaultMessageBoxAnswer(type);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].answer == preferred) form.focused = static_cast<int>(i);
  const int count = static_cast<int>(buttons.size());
  for (;;) {
    TerminalGrid grid = Layout();
    LayoutForm(grid, form);
    Render(grid);
    const Key key = ReadKey();
    switch (key.action) {
      case Action::Next:
      case Action::Right: form.focused = (form.focused + 1) % count; break;
      case Action::Previous:
      case Action::Left: form.focused = (form.focused + count - 1) % count; break;
      case Action::Enter:
      case Action::Space: return buttons[static_cast<std::size_t>(form.focused)].answer;
      case Action::Cancel:
        // Esc answers Cancel where the box has it; a lone OK is answered by Esc too.
        for (const auto& button : buttons)
          if (button.answer == IDCANCEL) return IDCANCEL;
        if (count == 1) return buttons.front().answer;
        break;
      case Action::Gone: return preferred;
      default: break;
    }
  }
}

// ---- The screen's life ----

// Lines written to standard error while the screen is up would land on it and be painted over at once:
// they are kept in an anonymous memory file and written out, in order, when the screen closes.
void HoldStandardError(Screen& screen) {
  std::fflush(stderr);
  screen.heldError = memfd_create("kvs-held-stderr", MFD_CLOEXEC);
  screen.savedError = screen.heldError < 0 ? -1 : fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (screen.savedError < 0 || dup2(screen.heldError, STDERR_FILENO) < 0) {
    if (screen.heldError >= 0) close(screen.heldError);
    if (screen.savedError >= 0) close(screen.savedError);
    screen.heldError = screen.savedError = -1;
  }
}

void ReleaseStandardError(Screen& screen) {
  if (screen.savedError < 0) return;
  std::fflush(stderr);
  dup2(screen.savedError, STDERR_FILENO);
  close(screen.savedError);
  char buffer[4096];
  ssize_t got = 0;
  lseek(screen.heldError, 0, SEEK_SET);
  while ((got = read(screen.heldError, buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
    for (ssize_t done = 0; got > 0 && done < got;) {
      const ssize_t wrote = write(STDERR_FILENO, buffer + done, static_cast<std::size_t>(got - done));
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) break;
      done += wrote;
    }
  close(screen.heldError);
  screen.heldError = screen.savedError = -1;
}

// Opens the screen on the terminal; false (nothing changed) when ncurses cannot drive the terminal
// TERM names.
bool OpenScreen() {
  Screen& screen = State();
  const char* locale = std::setlocale(LC_CTYPE, nullptr);
  screen.previousLocale = locale ? locale : "C";
  std::setlocale(LC_CTYPE, "");
  set_escdelay(kEscapeDelayMs);
  screen.terminal = newterm(nullptr, stdout, stdin);
  if (!screen.terminal) {
    std::setlocale(LC_CTYPE, screen.previousLocale.c_str());
    return false;
  }
  screen.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  use_extended_names(TRUE);
  screen.previousHook = SetMessageBoxHook(&ShowMessageBox);
  HoldStandardError(screen);
  return true;
}

void CloseScreen() {
  Screen& screen = State();
  SetMessageBoxHook(screen.previousHook);
  endwin();
  delscreen(screen.terminal);
  screen.terminal = nullptr;
  std::setlocale(LC_CTYPE, screen.previousLocale.c_str());
  ReleaseStandardError(screen);
}

// One running dialog on the screen: the screen opens with the first and closes with the last.
class Presence {
 public:
  explicit Presence(HWND dialog) : m_ownerFocus(GetFocus()) {
    Screen& screen = State();
    if (screen.depth == 0 && !OpenScreen()) return;
    ++screen.depth;
    m_shown = true;
    RECT shown{};
    GetWindowRect(dialog, &shown);
    screen.dialogs.push_back(dialog);
    screen.shownSizes.push_back(SIZE{shown.right - shown.left, shown.bottom - shown.top});
  }
  ~Presence() {
    if (!m_shown) return;
    Screen& screen = State();
    screen.dialogs.pop_back();
    screen.shownSizes.pop_back();
    if (--screen.depth == 0) CloseScreen();
    if (m_ownerFocus && IsWindow(m_ownerFocus)) SetFocus(m_ownerFocus);
  }
  // False when the terminal could not be opened: nothing is shown.
  bool Shown() const { return m_shown; }
  Presence(const Presence&) = delete;
  Presence& operator=(const Presence&) = delete;

 private:
  HWND m_ownerFocus;
  bool m_shown = false;
};

}  // namespace

bool TerminalPresenterWanted() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  return State().depth > 0 || TerminalDescribed();
}

bool PresentModal(HWND dialog, void (*drainPosted)(HWND dialog)) {
  Presence presence(dialog);
  if (!presence.Shown()) return false;
  for (;;) {
    drainPosted(dialog);
    if (!IsWindow(dialog) || DialogEnded(dialog, nullptr)) return true;
    KeepFocus(dialog);
    // Standard error is held while the screen is up, but where it could not be, a line may have been
    // written over the screen meanwhile: repaint all of it.
    clearok(stdscr, TRUE);
    Render(Layout());
    HandleKey(dialog, ReadKey());
  }
}

}  // namespace kvs::standin::mfc
