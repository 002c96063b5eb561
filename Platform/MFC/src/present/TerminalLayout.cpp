// The terminal presenter's layout: window trees to character cells (see MFC/TerminalLayout.h).
#include <MFC/TerminalLayout.h>

#include <Windows/Controls.h>
#include <Windows/Dialogs.h>
#include <Windows/Strings.h>
#include <Windows/WindowPos.h>
#include <locale.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cwchar>

namespace kvs::standin::mfc {

namespace {

// The dialog font's average character in pixels (6 by 13 for 4 by 8 dialog units).
constexpr int kCellWidth = 6;
// Everything here converts between pixels and cells with these two sizes: DialogPainter rounds
// window edges to cells and draws the controls into a TerminalGrid, while TerminalDialogSize goes
// the other way, from a terminal's cells to a dialog's pixels. The two directions must keep using
// the same values.
constexpr int kCellHeight = 13;
constexpr double kRoundingBias = 1.5;
// A combo box's field (its rectangle holds the list too): 12 dialog units.
constexpr double kComboFieldHeight = 19.5;

// Rounds to the nearest cell rather than down: 10 pixels at 6 per cell give 2, and 8 give 1.
int ToCells(LONG pixels, int unit) { return static_cast<int>(std::lround(static_cast<double>(pixels) / unit)); }

bool IsClass(HWND window, const WCHAR* name) { return kvs::standin::CompareNoCase(kvs::standin::GetWindowClassName(window), name) == 0; }

// The buffer has one place more than the reported length for the terminator, and the second resize
// cuts it to what was really copied. It is never empty, so data() always has room for a
// terminator.
std::u16string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::u16string text(static_cast<std::size_t>(std::max(length, 0)) + 1, u'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

DWORD Style(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// A UTF-8 code set for wcwidth, whatever the program's locale; null when the system has none.
locale_t Utf8Locale() {
  static const locale_t locale = [] {
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
      if (locale_t made = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) return made;
    return static_cast<locale_t>(nullptr);
  }();
  return locale;
}

}  // namespace

// Printable ASCII is answered without touching the locale. For the rest, wcwidth depends on the
// calling thread's locale, so that is switched for the one call and put back. The answer is 0 for
// a combining mark, 1, or 2 for a wide letter; without a UTF-8 locale each code point counts as 1.
int CellWidth(char32_t ch) {
  if (ch < 0x7F) return 1;
  const locale_t utf8 = Utf8Locale();
  if (!utf8) return 1;
  const locale_t previous = uselocale(utf8);
  const int width = wcwidth(static_cast<wchar_t>(ch));
  uselocale(previous);
  // Control and unassigned code points are shown as one cell.
  return width < 0 ? 1 : std::min(width, 2);
}

namespace {

// Code points of a UTF-16 text (an unpaired surrogate stands for itself).
std::u32string CodePoints(std::u16string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600. The extra ++i skips the low half just used.
      out.push_back(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

// The reverse of CodePoints: 0x1F600 less 0x10000 is 0xF600, whose upper bits give D83D and whose
// lower ten give DE00. A lone surrogate passes through unchanged both ways.
std::u16string FromCodePoints(std::u32string_view points) {
  std::u16string out;
  for (char32_t c : points) {
    if (c >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Counts terminal cells, not characters: a wide letter adds 2 and a combining mark 0, which is
// what centring and clipping need.
int Cells(std::u32string_view points) {
  int cells = 0;
  for (char32_t c : points) cells += CellWidth(c);
  return cells;
}
int Cells(std::u16string_view text) {
  return Cells(CodePoints(text));
}

// How many leading code points fit in width cells.
std::size_t FittingPoints(std::u32string_view points, int width) {
  std::size_t count = 0;
  for (int used = 0; count < points.size(); ++count) {
    used += CellWidth(points[count]);
    if (used > width) break;
  }
  return count;
}

// The text broken into lines of at most width cells: at line ends, then between words, long words cut.
std::vector<std::u16string> Wrap(std::u16string_view text, int width) {
  std::vector<std::u16string> lines;
  if (width <= 0) return lines;
  std::u32string all = CodePoints(text);
  std::size_t start = 0;
  // The test is <= so that empty text still gives one empty line and a closing line end gives an
  // empty line after it.
  while (start <= all.size()) {
    std::size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    std::u32string paragraph = all.substr(start, end - start);
    if (!paragraph.empty() && paragraph.back() == U'\r') paragraph.pop_back();
    if (paragraph.empty()) lines.emplace_back();
    while (!paragraph.empty()) {
      std::size_t take = paragraph.size();
      const std::size_t fits = FittingPoints(paragraph, width);
      if (fits < take) {
        // The search starts at the first code point that does not fit, so a word ending exactly at
        // the edge stays whole: "hello world" at width 5 finds the space at 5 and gives "hello"
        // and "world". A space at 0 is no use as a break, since taking nothing would never end the
        // loop.
        const std::size_t space = paragraph.rfind(U' ', fits);
        // A letter wider than the whole line still goes on a line of its own.
        take = (space == std::u32string::npos || space == 0) ? std::max<std::size_t>(fits, 1) : space;
      }
      lines.push_back(FromCodePoints(paragraph.substr(0, take)));
      paragraph.erase(0, take);
      while (!paragraph.empty() && paragraph.front() == U' ') paragraph.erase(0, 1);
    }
    start = end + 1;
  }
  return lines;
}

std::uint8_t StateAttributes(HWND window, const TerminalView& view) {
  std::uint8_t attributes = 0;
  if (!IsWindowEnabled(window)) attributes |= kCellDim;
  if (window == view.focus) attributes |= kCellReverse;
  return attributes;
}

// Boxes that do not meet give a width or height of 0, and with such a clip nothing is drawn.
CellBox Intersect(const CellBox& a, const CellBox& b) {
  const int left = std::max(a.column, b.column), top = std::max(a.row, b.row);
  const int right = std::min(a.column + a.width, b.column + b.width);
  const int bottom = std::min(a.row + a.height, b.row + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Paints one dialog into the grid. Paint must fix m_left and m_top before any child is drawn,
// because Box and TextRow place everything relative to them; the dialog's own rectangle, read once
// in the constructor, is the pixel origin for all its controls.
class DialogPainter {
 public:
  DialogPainter(TerminalGrid& grid, const TerminalView& view, HWND dialog) : m_grid(grid), m_view(view), m_dialog(dialog) {
    GetWindowRect(dialog, &m_rect);
  }

  void Paint() {
    // The two extra cells are the frame's, one on each side, and they are why Box adds 1 to each
    // position.
    const int width = ToCells(m_rect.right - m_rect.left, kCellWidth) + 2;
    const int height = ToCells(m_rect.bottom - m_rect.top, kCellHeight) + 2;
    m_left = Origin(width, m_grid.columns(), true);
    m_top = Origin(height, m_grid.rows(), false);
    const CellBox box{m_left, m_top, width, height};
    m_grid.Fill(box, U' ', 0);
    m_grid.Frame(box, 0);
    // The title bar replaces the frame's top line, so it has to be filled after Frame.
    m_grid.Fill({m_left, m_top, width, 1}, U' ', kCellReverse);
    std::u16string caption = (Style(m_dialog) & WS_SYSMENU) ? u"[≡] " : u" ";
    caption += DisplayText(WindowText(m_dialog));
    const std::u16string busy = m_view.busy ? u" [busy]" : u"";
    // The caption stops short of the busy mark, which keeps its place at the right end however
    // long the caption is.
    m_grid.Put(m_left, m_top, caption, kCellReverse, width - Cells(busy));
    if (!busy.empty()) m_grid.Put(m_left + width - Cells(busy), m_top, busy, kCellReverse);
    m_grid.placed.push_back({m_dialog, {m_left, m_top, width, 1}});
    const CellBox whole = m_grid.clip;
    // Children may draw only inside the frame. The old clip is put back afterwards.
    m_grid.clip = Intersect(whole, {m_left + 1, m_top + 1, width - 2, height - 2});
    PaintChildren(m_dialog);
    m_grid.clip = whole;
  }

 private:
  // The box's first column (or row): centred when it fits, else placed to show the focused control.
  int Origin(int size, int room, bool horizontal) const {
    if (size <= room) return (room - size) / 2;
    const CellBox* focus = FocusBox();
    if (!focus) return 0;
    const int start = horizontal ? focus->column : focus->row;
    const int extent = horizontal ? focus->width : focus->height;
    // One more cell after the control keeps its frame or the next line in sight when there is room.
    int origin = std::min(0, room - (start + extent + 1));
    // When the control is larger than the room, its start takes precedence over its end.
    origin = std::max(origin, -start);
    // Never moves further than needed to bring the box's last cell to the edge: with size 100 and
    // room 80 the origin stays at -20 or above.
    return std::max(origin, room - size);
  }

  // The focused control's cells relative to the box, when it is in this dialog and shown.
  const CellBox* FocusBox() const {
    // Box is asked with origin 0, 0 because the real origin is what the caller is working out. The
    // result lives in a member so that a pointer can be answered; the next call overwrites it.
    if (!m_view.focus || !Shown(m_view.focus)) return nullptr;
    m_focusBox = Box(m_view.focus, 0, 0);
    return &m_focusBox;
  }

  // Walks up to the dialog, so one hidden parent hides the control, and a window outside this
  // dialog counts as not shown.
  bool Shown(HWND window) const {
    for (HWND walk = window; walk; walk = GetParent(walk)) {
      if (!IsWindowVisible(walk)) return false;
      if (walk == m_dialog) return true;
    }
    return false;
  }

  // The cells of a window: its edges on the nearest cell boundaries (a frame's lines lie on the cells
  // at its right and bottom edges, see Framed).
  CellBox Box(HWND window, int left, int top) const {
    RECT r{};
    GetWindowRect(window, &r);
    const int column = left + 1 + ToCells(r.left - m_rect.left, kCellWidth);
    const int row = top + 1 + ToCells(r.top - m_rect.top, kCellHeight);
    const int right = left + 1 + ToCells(r.right - m_rect.left, kCellWidth);
    const int bottom = top + 1 + ToCells(r.bottom - m_rect.top, kCellHeight);
    return {column, row, std::max(1, right - column), std::max(1, bottom - row)};
  }
  static CellBox Framed(const CellBox& box) { return {box.column, box.row, box.width + 1, box.height + 1}; }

  static bool IsGroupBox(HWND window) {
    return IsClass(window, WC_BUTTONW) && (Style(window) & BS_TYPEMASK) == BS_GROUPBOX;
  }

  // Group boxes first (they frame what lies in them), in template order so that a group's top line
  // with its text wins over the bottom line of the group above when the two meet on one line. Then the
  // others, bottom of the z-order first; a page's controls are clipped to the page.
  void PaintChildren(HWND parent) {
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (IsWindowVisible(child) && IsGroupBox(child)) PaintControl(child);
    const HWND last = GetWindow(GetWindow(parent, GW_CHILD), GW_HWNDLAST);
    for (HWND child = last; child; child = GetWindow(child, GW_HWNDPREV)) {
      if (!IsWindowVisible(child) || IsGroupBox(child)) continue;
      // A nested dialog, such as a tab's page, draws nothing of its own; its children are painted
      // within its box, narrowed further by the clip around it.
      if (IsClass(child, u"#32770")) {
        const CellBox outer = m_grid.clip;
        m_grid.clip = Intersect(outer, Box(child, m_left, m_top));
        PaintChildren(child);
        m_grid.clip = outer;
        continue;
      }
      PaintControl(child);
    }
  }

  // The line a control's one line of text goes on: the line under its middle, or under its first
  // text line's middle for statics and combo boxes (whose rectangle holds the list).
  int TextRow(HWND control) const {
    RECT r{};
    GetWindowRect(control, &r);
    const double top = r.top - m_rect.top;
    double middle = (top + (r.bottom - m_rect.top)) / 2.0;
    if (IsClass(control, WC_STATICW)) middle = top + kCellHeight / 2.0;
    if (IsClass(control, WC_COMBOBOXW)) middle = top + kComboFieldHeight / 2.0;
    // Templates put a label's middle and its button's on the same line boundary, a pixel apart after
    // rounding: the bias sends both to the line below it.
    return m_top + 1 + static_cast<int>(std::floor((middle + kRoundingBias) / kCellHeight));
  }

  // Chooses the drawing by window class. The painters may change box, which is taken by reference,
  // so the place is recorded only after they have run and tells where the control really stands.
  void PaintControl(HWND control) {
    CellBox box = Box(control, m_left, m_top);
    const std::uint8_t state = StateAttributes(control, m_view);
    const std::u16string text = WindowText(control);
    const int middle = TextRow(control);
    if (IsClass(control, WC_BUTTONW)) {
      PaintButton(control, box, state, text, middle);
    } else if (IsClass(control, WC_STATICW)) {
      const auto lines = Wrap(DisplayText(text), box.width);
      // At least one line is shown, even when the rectangle ends above the text line; otherwise
      // lines stop at the rectangle's bottom. Statics keep only the dim attribute, never the
      // focus.
      const int shown = std::min(static_cast<int>(lines.size()), std::max(1, box.row + box.height - middle));
      for (int i = 0; i < shown; ++i)
        m_grid.Put(box.column, middle + i, lines[static_cast<std::size_t>(i)], state & kCellDim, box.width);
    } else if (IsClass(control, WC_EDITW)) {
      PaintEdit(control, box, state, text, middle);
    } else if (IsClass(control, WC_COMBOBOXW)) {
      // The combo's rectangle holds its list; the closed combo is its first line.
      box = {box.column, middle, box.width, 1};
      // The last cell is left out of the field for the arrow.
      PaintField(control, {box.column, middle, box.width - 1, 1}, state, text);
      m_grid.Put(box.column + box.width - 1, middle, u"▾", state & kCellDim);
    } else if (IsClass(control, WC_TABCONTROLW)) {
      PaintTabs(control, box, state);
    } else {
      // Other classes are neither drawn nor recorded, so PlaceOf finds no place for them.
      return;
    }
    m_grid.placed.push_back({control, box});
  }

  void PaintButton(HWND control, CellBox& box, std::uint8_t state, const std::u16string& text, int middle) {
    const DWORD type = Style(control) & BS_TYPEMASK;
    const std::u16string label = DisplayText(text);
    if (type == BS_GROUPBOX) {
      // The caller records this larger box, with the frame's right and bottom lines included.
      box = Framed(box);
      m_grid.Frame(box, state & kCellDim);
      if (!label.empty()) m_grid.Put(box.column + 2, box.row, u" " + label + u" ", state & kCellDim, box.width - 4);
      return;
    }
    const bool checked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON || type == BS_RADIOBUTTON) {
      m_grid.Put(box.column, middle, (checked ? u"(•) " : u"( ) ") + label, state, box.width);
    } else if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
      m_grid.Put(box.column, middle, (checked ? u"[x] " : u"[ ] ") + label, state, box.width);
    } else {
      const bool isDefault = type == BS_DEFPUSHBUTTON;
      std::u16string shown = isDefault ? u"< " + label + u" >" : u"[ " + label + u" ]";
      // The inner spaces are given up when the label is tight: "OK" takes 6 cells as "[ OK ]" and
      // 4 as "[OK]". In a box 5 wide the short form is used, in one 8 wide the long form with one
      // cell before it.
      if (Cells(shown) > box.width) shown = (isDefault ? u"<" : u"[") + label + (isDefault ? u">" : u"]");
      const int offset = std::max(0, (box.width - Cells(shown)) / 2);
      m_grid.Put(box.column + offset, middle, shown, state | (isDefault ? kCellBold : 0), box.width - offset);
    }
  }

  void PaintEdit(HWND control, CellBox& box, std::uint8_t state, const std::u16string& text, int middle) {
    if (!(Style(control) & ES_MULTILINE)) {
      PaintField(control, {box.column, middle, box.width, 1}, state, text);
      return;
    }
    box = Framed(box);
    m_grid.Frame(box, state & kCellDim);
    // Two cells of the framed width are its side lines. Longer lines are cut at this width, not
    // wrapped.
    const int inner = box.width - 2;
    int row = box.row + 1;
    std::u16string_view rest = text;
    while (row < box.row + box.height - 1 && !rest.empty()) {
      std::size_t end = rest.find(u'\n');
      std::u16string_view line = rest.substr(0, end);
      if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
      m_grid.Put(box.column + 1, row++, line, state & kCellDim, inner);
      // After the last line there is no line end to skip, so the rest is emptied, which ends the
      // loop.
      rest.remove_prefix(end == std::u16string_view::npos ? rest.size() : end + 1);
    }
    // A focused multi-line edit shows its focus by the reversed corner alone; its text is drawn
    // without it.
    if (state & kCellReverse) m_grid.Put(box.column, box.row, u"┌", kCellReverse);
  }

  // A one-line field: underlined, showing the text's end when it is focused and longer than the field.
  void PaintField(HWND control, const CellBox& box, std::uint8_t state, const std::u16string& text) {
    const std::uint8_t attributes = state | kCellUnderline;
    m_grid.Fill(box, U' ', attributes);
    std::u32string points = CodePoints(text);
    const bool focused = control == m_view.focus;
    // One cell is kept free for the cursor after the text: a field 10 wide shows the last 9 cells
    // at most, with the cursor on the tenth.
    if (focused)
      while (!points.empty() && Cells(points) > std::max(0, box.width - 1)) points.erase(0, 1);
    const int used = m_grid.Put(box.column, box.row, FromCodePoints(points), attributes, box.width);
    if (focused) {
      m_grid.cursorColumn = box.column + std::min(used, box.width - 1);
      m_grid.cursorRow = box.row;
    }
  }

  void PaintTabs(HWND control, const CellBox& box, std::uint8_t state) {
    const int count = static_cast<int>(SendMessageW(control, TCM_GETITEMCOUNT, 0, 0));
    const int selected = static_cast<int>(SendMessageW(control, TCM_GETCURSEL, 0, 0));
    // The labels take the control's first row, so the page's frame begins one row lower.
    m_grid.Frame(Framed({box.column, box.row + 1, box.width, box.height - 1}), state & kCellDim);
    int column = box.column;
    for (int i = 0; i < count; ++i) {
      WCHAR buffer[260] = {};
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = buffer;
      // Must match the buffer's size, as this is the limit the control is given for copying the
      // label.
      item.cchTextMax = 260;
      SendMessageW(control, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      const std::u16string label = DisplayText(buffer);
      const std::u16string shown = i == selected ? u"[" + label + u"]" : u" " + label + u" ";
      const int room = box.column + box.width - column;
      if (room <= 0) break;
      // Put answers the cells it used, so the next label follows directly whatever the width of
      // its letters.
      column += m_grid.Put(column, box.row, shown, i == selected ? state : (state & kCellDim), room);
    }
  }

  TerminalGrid& m_grid;
  const TerminalView& m_view;
  HWND m_dialog;
  RECT m_rect{};
  int m_left = 0, m_top = 0;
  mutable CellBox m_focusBox;
};

}  // namespace

// Sizes below 1 are raised to 1, so there is always at least one cell. m_cells is sized from
// m_columns and m_rows, which must be declared before it.
TerminalGrid::TerminalGrid(int columns, int rows)
    : clip{0, 0, std::max(columns, 1), std::max(rows, 1)},
      m_columns(std::max(columns, 1)),
      m_rows(std::max(rows, 1)),
      m_cells(static_cast<std::size_t>(m_columns) * m_rows) {}

// A cell must lie in the clip and in the grid. The clip alone is not enough, since a dialog larger
// than the terminal has a clip reaching past the edges. Each drawing path asks this before writing
// a cell.
bool TerminalGrid::Inside(int column, int row) const {
  return column >= std::max(clip.column, 0) && column < std::min(clip.column + clip.width, m_columns) &&
         row >= std::max(clip.row, 0) && row < std::min(clip.row + clip.height, m_rows);
}

// Draws text from a column onwards and answers the cells it takes up. Cells outside the clip are
// counted but not drawn, so text starting left of the edge keeps its alignment. A negative width
// means no limit but the text itself.
int TerminalGrid::Put(int column, int row, std::u16string_view text, std::uint8_t attributes, int width) {
  const std::u32string points = CodePoints(text);
  const int limit = width < 0 ? Cells(points) : std::min(width, Cells(points));
  int used = 0;
  for (char32_t ch : points) {
    const int cells = CellWidth(ch);
    if (cells == 0) {
      // A mark joins the letter before it.
      if (used > 0 && Inside(column + used - 1, row)) {
        int base = column + used - 1;
        // The cell before may be the second half of a wide letter; the mark belongs to the first
        // half. Only one mark per cell is kept.
        if (at(base, row).ch == kWideRest && base > 0) --base;
        if (!m_cells[Index(base, row)].mark) m_cells[Index(base, row)].mark = ch;
      }
      continue;
    }
    // A wide letter that would only half fit ends the text.
    if (used + cells > limit) break;
    const int c = column + used;
    used += cells;
    if (!Inside(c, row)) continue;
    // Half a wide letter cannot be shown, so a blank stands in for it at the clip's right edge.
    if (cells == 2 && !Inside(c + 1, row)) {
      Set(c, row, {U' ', attributes});
      continue;
    }
    Set(c, row, {ch, attributes});
    // The second half goes in after the letter: Set would blank a stale second half to the right
    // when the letter is written.
    if (cells == 2) Set(c + 1, row, {kWideRest, attributes});
  }
  return used;
}

// Does not check its position; callers ask Inside first. The whole cell is replaced, so an old
// mark goes with the old letter.
void TerminalGrid::Set(int column, int row, const TerminalCell& cell) {
  // Overwriting half of a wide letter blanks its other half.
  if (m_cells[Index(column, row)].ch == kWideRest && column > 0 && cell.ch != kWideRest)
    m_cells[Index(column - 1, row)].ch = U' ';
  if (column + 1 < m_columns && m_cells[Index(column + 1, row)].ch == kWideRest)
    m_cells[Index(column + 1, row)].ch = U' ';
  m_cells[Index(column, row)] = cell;
}

// Cells outside the clip are skipped one by one, so a box may lie partly or wholly outside it.
void TerminalGrid::Fill(const CellBox& box, char32_t ch, std::uint8_t attributes) {
  for (int r = box.row; r < box.row + box.height; ++r)
    for (int c = box.column; c < box.column + box.width; ++c)
      if (Inside(c, r)) Set(c, r, {ch, attributes});
}

void TerminalGrid::Frame(const CellBox& box, std::uint8_t attributes) {
  // The corners need two cells each way; a smaller box gets no frame.
  if (box.width < 2 || box.height < 2) return;
  const int right = box.column + box.width - 1;
  const int bottom = box.row + box.height - 1;
  Fill({box.column + 1, box.row, box.width - 2, 1}, U'─', attributes);
  Fill({box.column + 1, bottom, box.width - 2, 1}, U'─', attributes);
  Fill({box.column, box.row + 1, 1, box.height - 2}, U'│', attributes);
  Fill({right, box.row + 1, 1, box.height - 2}, U'│', attributes);
  Put(box.column, box.row, u"┌", attributes);
  Put(right, box.row, u"┐", attributes);
  Put(box.column, bottom, u"└", attributes);
  Put(right, bottom, u"┘", attributes);
}

// Skips the second halves of wide letters, so the text has one code point per letter, and drops
// the blanks at the right end.
std::u16string TerminalGrid::Line(int row) const {
  std::u32string points;
  for (int c = 0; c < m_columns; ++c) {
    const TerminalCell& cell = at(c, row);
    if (cell.ch == kWideRest) continue;
    points.push_back(cell.ch);
    if (cell.mark) points.push_back(cell.mark);
  }
  while (!points.empty() && points.back() == U' ') points.pop_back();
  return FromCodePoints(points);
}

// Searches from the back, so the latest place of a window wins. The pointer leads into placed and
// must not be kept once that changes.
const CellBox* TerminalGrid::PlaceOf(HWND window) const {
  for (auto it = placed.rbegin(); it != placed.rend(); ++it)
    if (it->window == window) return &it->box;
  return nullptr;
}

// Paints in the order given, so a later dialog covers an earlier one. Windows that no longer exist
// are skipped.
TerminalGrid LayoutDialogs(const TerminalView& view) {
  TerminalGrid grid(view.columns, view.rows);
  for (HWND dialog : view.dialogs) {
    if (!IsWindow(dialog)) continue;
    // Each dialog over its owner: the places and cursor of the ones below no longer apply.
    grid.placed.clear();
    grid.cursorColumn = grid.cursorRow = -1;
    DialogPainter(grid, view, dialog).Paint();
  }
  return grid;
}

// Takes off the two frame cells that Paint adds: 80 by 24 gives 78 * 6 = 468 by 22 * 13 = 286
// pixels. The size shown is a lower limit, so a dialog is never made smaller.
SIZE TerminalDialogSize(int columns, int rows, SIZE shown) {
  return SIZE{std::max<LONG>(std::max(columns - 2, 1) * kCellWidth, shown.cx),
              std::max<LONG>(std::max(rows - 2, 1) * kCellHeight, shown.cy)};
}

void LayoutForm(TerminalGrid& grid, const TerminalForm& form) {
  grid.clip = {0, 0, grid.columns(), grid.rows()};
  int buttonsWidth = 0;
  // Four cells for the brackets and their spaces, two for the gap after the button.
  for (const auto& button : form.buttons) buttonsWidth += Cells(button) + 6;
  int width = std::max({Cells(form.caption) + 4, buttonsWidth + 2, 20});
  for (const auto& line : form.lines) width = std::max(width, Cells(line) + 4);
  width = std::min(width, grid.columns());
  std::vector<std::u16string> lines;
  for (const auto& line : form.lines)
    for (auto& piece : Wrap(line, width - 4)) lines.push_back(std::move(piece));
  // The five extra rows are the title, a blank row, another blank row after the text, the buttons
  // and the bottom line.
  const int height = std::min(static_cast<int>(lines.size()) + 5, grid.rows());
  const CellBox box{(grid.columns() - width) / 2, (grid.rows() - height) / 2, width, height};
  grid.Fill(box, U' ', 0);
  grid.Frame(box, 0);
  grid.Fill({box.column, box.row, width, 1}, U' ', kCellReverse);
  grid.Put(box.column + 1, box.row, form.caption, kCellReverse, width - 2);
  for (int i = 0; i < static_cast<int>(lines.size()) && i + 2 < height - 2; ++i)
    grid.Put(box.column + 2, box.row + 2 + i, lines[static_cast<std::size_t>(i)], 0, width - 4);
  // The 2 gives back the gap counted after the last button. "OK" and "Cancel" count 8 + 12 = 20;
  // in a box 22 wide they start at offset 2 and leave 2 cells at the right.
  int column = box.column + std::max(1, (width - buttonsWidth + 2) / 2);
  const int row = box.row + height - 2;
  for (int i = 0; i < static_cast<int>(form.buttons.size()); ++i) {
    const std::u16string shown = u"[ " + form.buttons[static_cast<std::size_t>(i)] + u" ]";
    column += grid.Put(column, row, shown, i == form.focused ? kCellReverse : 0) + 2;
  }
  grid.cursorColumn = grid.cursorRow = -1;
}

void LayoutPopupList(TerminalGrid& grid, const CellBox& anchor, const std::vector<std::u16string>& items, int chosen) {
  grid.clip = {0, 0, grid.columns(), grid.rows()};
  int width = std::max(anchor.width, 8);
  for (const auto& item : items) width = std::max(width, Cells(item) + 2);
  width = std::min(width, grid.columns());
  const int below = grid.rows() - (anchor.row + anchor.height);
  const int above = anchor.row;
  const int wanted = std::max(static_cast<int>(items.size()), 1) + 2;
  // Three rows, a frame and one item, are enough to open downwards; with less than that the larger
  // side is taken.
  const bool down = below >= std::min(wanted, 3) || below >= above;
  // With 24 rows, a one-row anchor at row 21 and 10 items, 2 rows are below and 21 above, so the
  // list opens upwards with its full height of 12.
  const int height = std::min(wanted, std::max(down ? below : above, 3));
  const int row = down ? anchor.row + anchor.height : anchor.row - height;
  const int column = std::clamp(anchor.column, 0, std::max(0, grid.columns() - width));
  const CellBox box{column, row, width, height};
  grid.Fill(box, U' ', 0);
  grid.Frame(box, 0);
  const int shown = std::max(height - 2, 1);
  // Scrolls just far enough to show the chosen item last: 10 items, 4 rows and item 6 start at 3.
  // With nothing chosen (-1) the list starts at 0.
  const int first = std::clamp(chosen - shown + 1, 0, std::max(0, static_cast<int>(items.size()) - shown));
  for (int i = 0; i < shown && first + i < static_cast<int>(items.size()); ++i) {
    const int index = first + i;
    const std::uint8_t attributes = index == chosen ? kCellReverse : 0;
    grid.Fill({column + 1, row + 1 + i, width - 2, 1}, U' ', attributes);
    grid.Put(column + 1, row + 1 + i, DisplayText(items[static_cast<std::size_t>(index)]), attributes, width - 2);
  }
  grid.cursorColumn = grid.cursorRow = -1;
}

// Drops the mnemonic marks and keeps a doubled one as a single sign: "Save && E&xit" becomes "Save
// & Exit". A lone sign at the end disappears.
std::u16string DisplayText(std::u16string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&') {
      if (i + 1 < text.size() && text[i + 1] == u'&') out.push_back(u'&'), ++i;
      continue;
    }
    if (text[i] == u'\t') break;  // an accelerator's text after a tab is not shown
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace kvs::standin::mfc
