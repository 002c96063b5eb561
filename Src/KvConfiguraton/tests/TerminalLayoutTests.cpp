// The tool's dialogs as the terminal presenter lays them out: the selection dialog and the main dialog
// with its database page, in English at 100 by 40, the Russian caption, the main dialog grown to its
// page's template, wide letters, and the main dialog scrolled in a small terminal (also after a
// terminal resize) to keep the focused OK button shown.
#include <KT/KtServices.h>
#include <KT/Testing/KtTesting.h>
#include <MFC/DialogHost.h>
#include <MFC/TerminalLayout.h>
#include <Windows/Controls.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "CDbPaletteDlg.h"
#include "CDbSelectDlg.h"
#include "CKvConfiguratonDlg.h"
#include "ToolDialogFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::DialogScript;

struct LayoutCase {
  const char* name;
  UINT dialog;
  LANGID language;
  int columns, rows;
  int focus;  // the control focused before the layout; 0 for none
  bool busy;
  std::vector<std::pair<int, std::string>> lines;  // row, text (trailing blanks dropped)
  bool pageMinimum = false;        // the database page's minimum size is its template's, as in programs
  bool resized = false;            // the terminal was resized to its size, as the presenter does it
  const char16_t* path = nullptr;  // the database page's path
};

// Names the case in test output.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class TerminalLayoutTest : public ToolDialogTest, public ::testing::WithParamInterface<LayoutCase> {
 public:
  using Grid = kvs::standin::mfc::TerminalGrid;
  // Runs the dialog and lays it out while it runs; check sees the grid.
  static void Lay(const LayoutCase& c, const std::function<void(const Grid&)>& check) {
    kvs::standin::SetResourceLanguage(c.language);
    if (c.pageMinimum) {
      LONG width = 0, height = 0;
      ASSERT_EQ(kvs::standin::kt::DialogTemplateMinSize(IDD_DB_PALETTE, TRUE, &width), S_OK);
      ASSERT_EQ(kvs::standin::kt::DialogTemplateMinSize(IDD_DB_PALETTE, FALSE, &height), S_OK);
      kvs::testing::kt::setDialogMinSize(IDD_DB_PALETTE, width, height);
    }
    auto capture = [&](HWND dialog) {
      if (c.resized) {
        RECT shown{};
        ::GetWindowRect(dialog, &shown);
        const SIZE size = kvs::standin::mfc::TerminalDialogSize(
            c.columns, c.rows, SIZE{shown.right - shown.left, shown.bottom - shown.top});
        kvs::standin::mfc::Resize(dialog, size.cx, size.cy);
      }
      if (c.focus) ::SetFocus(Control(dialog, c.focus));
      kvs::standin::mfc::TerminalView view;
      view.columns = c.columns;
      view.rows = c.rows;
      view.dialogs = {dialog};
      view.focus = ::GetFocus();
      view.busy = c.busy;
      check(kvs::standin::mfc::LayoutDialogs(view));
    };
    if (c.dialog == IDD_DB_SELECT) {
      CDbSelectDlg dialog;
      dialog.m_strDatabasePath = u"SQL:SRV:db";
      kvs::testing::script().add(DialogScript(IDD_DB_SELECT).call(capture).click(IDCANCEL));
      dialog.DoModal();
    } else {
      CKvConfiguratonDlg dialog;
      if (c.path) dialog.Palette().m_strDatabasePath = c.path;
      kvs::testing::script().add(DialogScript(IDD_KVCONFIGURATON_DIALOG).call(capture).click(IDOK));
      dialog.DoModal();
    }
  }
  static std::vector<std::string> Lines(const Grid& grid) {
    std::vector<std::string> lines;
    for (int row = 0; row < grid.rows(); ++row) lines.push_back(kvs::testing::text(grid.Line(row)));
    return lines;
  }
  // The attributes of the cell where the text starts on the grid; 0xFF when it is not there.
  static int AttributesAt(const Grid& grid, const std::string& text) {
    for (int row = 0; row < grid.rows(); ++row) {
      const std::size_t at = kvs::testing::text(grid.Line(row)).find(text);
      if (at == std::string::npos) continue;
      // Cells before the hit: count code points, not bytes.
      const std::u16string line = grid.Line(row);
      const std::string utf8 = kvs::testing::text(line);
      int column = 0;
      for (std::size_t i = 0; i < at; ++i)
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) ++column;
      return grid.at(column, row).attributes;
    }
    return 0xFF;
  }
};

TEST_P(TerminalLayoutTest, DrawsTheExpectedLines) {
  const LayoutCase& c = GetParam();
  Lay(c, [&](const Grid& grid) {
    const auto lines = Lines(grid);
    ASSERT_EQ(static_cast<int>(lines.size()), c.rows);
    for (const auto& [row, text] : c.lines) EXPECT_EQ(lines[static_cast<std::size_t>(row)], text) << "row " << row;
    if (::testing::Test::HasFailure())
      for (const auto& line : lines) std::printf("|%s\n", line.c_str());
  });
}

const LayoutCase kCases[] = {
    {"SelectDialog", IDD_DB_SELECT, LANG_ENGLISH_US, 100, 40, 0, false,
     {
         {8, "                   [≡] Database and backup file select"},
         {11, "                   │  │ ( ) Data Source - PostgreSQL                         │ │"},
         {15, "                   │  │ Database                                          ▾  │ │"},
         {16, "                   │  └──────────────────────────────────────────────────────┘ │"},
         {17, "                   │  ┌──────────────────────────────────────────────────────┐ │"},
         {18, "                   │  │ (•) Data Source - MSSQL                              │ │"},
         {20, "                   │  │ Server          SRV                               ▾  │ │"},
         {24, "                   │  Path to backup file (relative to server):                │"},
         {29, "                   │                                 < OK >       [ Cancel ]   │"},
         {31, "                   └───────────────────────────────────────────────────────────┘"},
     }},
    // The database page is clipped to its frame, as the page window is sized to it.
    {"MainDialog", IDD_KVCONFIGURATON_DIALOG, LANG_ENGLISH_US, 100, 40, 0, false,
     {
         {1, "              [≡] KvConfiguration"},
         {2, "              │                                                                 [?] │"},
         {3, "              │  [Database configuration] Computer                                  │"},
         {6, "              │  │   ┌─ New database ───────────────────────────────────────────  │ │"},
         {9, "              │  │   │    [ Restore ]     Restore database from backup file       │ │"},
         {11, "              │  │   ┌─ Existing database ──────────────────────────────────────  │ │"},
         {23, "              │  │   │    [ Browse ]      Browse database, edit, import, export,  │ │"},
         {35, "              │                               < OK >                                │"},
         {37, "              └─────────────────────────────────────────────────────────────────────┘"},
     }},
    // One cell per Cyrillic letter: the busy mark ends on the box's right edge.
    {"RussianCaption", IDD_KVCONFIGURATON_DIALOG, LANG_RUSSIAN_RU, 100, 40, 0, true,
     {
         {1, "              [≡] Утилита конфигурации                                         [busy]"},
         {3, "              │  [Настройка БД] Компьютер                                           │"},
     }},
    // 71 by 37 cells in 60 by 15: the focused OK shows on the last line but one.
    {"SmallTerminalScrollsToFocus", IDD_KVCONFIGURATON_DIALOG, LANG_ENGLISH_US, 60, 15, IDOK, false,
     {
         {0, "│  │   │"},
         {12, "│  └────────────────────────────────────────────────────────"},
         {13, "│                               < OK >"},
         {14, "│"},
     }},
    // Grown to the database page's template, the dialog shows the page whole, "..." included.
    {"PageTemplateSize",
     IDD_KVCONFIGURATON_DIALOG,
     LANG_ENGLISH_US,
     100,
     40,
     0,
     false,
     {
         {1, "          [≡] KvConfiguration"},
         {14, "          │  │   │                                                          [...]  │  │ │"},
         {35, "          │                                   < OK >                                    │"},
     },
     true},
    // A terminal resized to 60 by 20 leaves the dialog its size: it scrolls to the focused OK.
    {"ResizedTerminalKeepsTheDialogSize",
     IDD_KVCONFIGURATON_DIALOG,
     LANG_ENGLISH_US,
     60,
     20,
     IDOK,
     false,
     {
         {17, "│  └────────────────────────────────────────────────────────"},
         {18, "│                               < OK >"},
         {19, "│"},
     },
     false,
     true},
    // Two cells to a wide letter: the path's field and the frames after it stay in their columns.
    {"WideLetters",
     IDD_KVCONFIGURATON_DIALOG,
     LANG_ENGLISH_US,
     100,
     40,
     0,
     false,
     {
         {14, "          │  │   │ /標準/規格.kvs                                           [...]  │  │ │"},
     },
     true,
     false,
     u"/標準/規格.kvs"},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, TerminalLayoutTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a database the page's buttons but Restore are disabled; the focus is on OK.
TEST_F(ToolDialogTest, TerminalLayoutMarksFocusDefaultAndDisabled) {
  using kvs::standin::mfc::kCellBold;
  using kvs::standin::mfc::kCellDim;
  using kvs::standin::mfc::kCellReverse;
  const LayoutCase c{"", IDD_KVCONFIGURATON_DIALOG, LANG_ENGLISH_US, 100, 40, IDOK, false, {}};
  bool checked = false;
  TerminalLayoutTest::Lay(c, [&](const TerminalLayoutTest::Grid& grid) {
    EXPECT_EQ(TerminalLayoutTest::AttributesAt(grid, "< OK >"), kCellReverse | kCellBold);
    EXPECT_EQ(TerminalLayoutTest::AttributesAt(grid, "[ Backup ]"), kCellDim);
    EXPECT_EQ(TerminalLayoutTest::AttributesAt(grid, "[ Restore ]"), 0);
    checked = true;
  });
  EXPECT_TRUE(checked);
}

}  // namespace KVS_UNITY_ID
}  // namespace
