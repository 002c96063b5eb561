// The terminal presenter's layout: the running dialogs' window trees drawn into a grid of character
// cells, with no state of its own (the presenter puts the grid on the screen).
//
// Implementation notes:
// - Cells: a letter takes the cells wcwidth gives it in a UTF-8 code set, whatever the program's locale:
//   one for Latin and Cyrillic, two for a wide letter (its second cell holds kWideRest); a mark of
//   width 0 joins the letter before it. Window rectangles become cells
//   by the average character of the dialog font, 4 dialog units (6 pixels) to a column and 8 dialog
//   units (13 pixels) to a line; a window covers the cells its pixels touch, and a control's line of
//   text goes on the line under its middle (under its first line's middle for statics and combos).
// - A dialog is a box: its caption line ("[≡] " first when it has a system menu, "[busy]" at the end
//   while the wait cursor is up), its client area, side and bottom borders. Each dialog is centred; one
//   larger than the terminal is placed so that the focused control shows (else at the top left).
//   Dialogs are drawn in the order given (owner first), each over the one before.
// - Children are drawn bottom of the z-order first, clipped to their dialog's client area (a page's
//   controls to the page); hidden windows (and their children) are not drawn.
//   Push buttons "[ OK ]" ("< OK >" for the default button), "( )"/"(•)" radio buttons, "[ ]"/"[x]"
//   check boxes, group boxes as frames with their text in the top line, statics as text wrapped in
//   their rectangle, edits as underlined fields (multi-line ones framed, one line per text line),
//   combo boxes as a field ending in "▾", tab controls as a strip of their items ("[selected]") over a
//   frame. '&' marks a mnemonic and is not drawn ("&&" is one '&').
// - Attributes: disabled controls dim, the focused control reversed, the default button bold.
#pragma once

#include <MFC/Afx.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvs::standin::mfc {

enum TerminalAttribute : std::uint8_t {
  kCellDim = 1,
  kCellBold = 2,
  kCellReverse = 4,
  kCellUnderline = 8,
};

// The second cell of a wide letter.
inline constexpr char32_t kWideRest = 0;

struct TerminalCell {
  char32_t ch = U' ';
  std::uint8_t attributes = 0;
  char32_t mark = 0;  // a combining mark drawn with the letter; 0 for none
};

// The cells a code point takes on a terminal: 0 (a combining mark), 1 or 2 (a wide letter).
KVS_MFC_API int CellWidth(char32_t ch);

// A rectangle of cells: column, row, width, height.
struct CellBox {
  int column = 0, row = 0, width = 0, height = 0;
};

class KVS_MFC_API TerminalGrid {
 public:
  TerminalGrid(int columns, int rows);
  int columns() const { return m_columns; }
  int rows() const { return m_rows; }
  const TerminalCell& at(int column, int row) const { return m_cells[Index(column, row)]; }
  // Writes the text from the cell on, at most width cells (to the grid's edge when negative); cells
  // outside the grid are skipped, and a wide letter that would be cut is not written. Answers the
  // cells the text took.
  int Put(int column, int row, std::u16string_view text, std::uint8_t attributes, int width = -1);
  void Fill(const CellBox& box, char32_t ch, std::uint8_t attributes);
  void Frame(const CellBox& box, std::uint8_t attributes);
  // One line as text, trailing blanks removed.
  std::u16string Line(int row) const;

  // Put, Fill and Frame draw only inside this box (the whole grid unless set).
  CellBox clip;
  // Where the terminal cursor goes (the focused edit's end); -1 when hidden.
  int cursorColumn = -1, cursorRow = -1;
  // The cells each drawn control took, for the presenter's pop-up lists.
  struct Placed {
    HWND window;
    CellBox box;
  };
  std::vector<Placed> placed;
  const CellBox* PlaceOf(HWND window) const;

 private:
  bool Inside(int column, int row) const;
  // Writes one cell; the other half of a wide letter it overwrites becomes a blank.
  void Set(int column, int row, const TerminalCell& cell);
  std::size_t Index(int column, int row) const { return static_cast<std::size_t>(row) * m_columns + column; }
  int m_columns, m_rows;
  std::vector<TerminalCell> m_cells;
};

// What is on the screen: the running modal dialogs (owner first), the focus and the wait cursor.
struct TerminalView {
  int columns = 80, rows = 24;
  std::vector<HWND> dialogs;
  HWND focus = nullptr;
  bool busy = false;
};

KVS_MFC_API TerminalGrid LayoutDialogs(const TerminalView& view);

// The size in pixels that a resizable dialog takes in a terminal of columns by rows cells (its box's
// caption line and borders around it), never below shown, its size when it was shown: in a smaller
// terminal it keeps its template's room and scrolls to the focused control.
KVS_MFC_API SIZE TerminalDialogSize(int columns, int rows, SIZE shown);

// A small centred form over the grid: a caption line, text lines, and a row of buttons (one focused).
struct TerminalForm {
  std::u16string caption;
  std::vector<std::u16string> lines;
  std::vector<std::u16string> buttons;
  int focused = 0;
};
KVS_MFC_API void LayoutForm(TerminalGrid& grid, const TerminalForm& form);

// A pop-up list below (or, without room, above) the anchor cells, the chosen item reversed; it scrolls
// to keep that item shown.
KVS_MFC_API void LayoutPopupList(TerminalGrid& grid, const CellBox& anchor, const std::vector<std::u16string>& items,
                                 int chosen);

// The text as drawn: mnemonic marks removed.
KVS_MFC_API std::u16string DisplayText(std::u16string_view text);

}  // namespace kvs::standin::mfc
