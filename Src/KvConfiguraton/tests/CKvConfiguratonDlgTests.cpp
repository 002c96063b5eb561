// The main dialog driven by the script: its pages and menu after OnInitDialog, the tab switch and the
// window's minimum size, maximising, the About item, help, the Computer page and the minimised paint.
#include <KT/Testing/KtTesting.h>
#include <MonitorWindow.h>
#include <Windows/Controls.h>
#include <Windows/WindowPos.h>
#include <gmock/gmock.h>

#include <algorithm>

#include "CDbPaletteDlg.h"
#include "CKvConfiguratonDlg.h"
#include "ToolDialogFixture.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::DialogScript;
using testing::ElementsAre;
using testing::IsEmpty;

// Each test builds a list of scripted steps and hands it to Run, which drives a fresh dialog
// through it to its end. Checks sit in the call steps, because the window exists only while the
// dialog is open; values needed later are carried out through captured variables. A fatal
// assertion inside such a step leaves only that lambda, so the remaining steps still run.
class KvConfiguratonDlgTest : public ToolDialogTest {
 protected:
  // Appends the OK click itself, so callers list only the steps before closing. A step list that
  // ended the dialog another way would fail the result check.
  static void Run(DialogScript steps) {
    CKvConfiguratonDlg dialog;
    kvs::testing::script().add(std::move(steps.click(IDOK)));
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
  static RECT WindowRect(HWND window) {
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
  }
  static SIZE WindowSize(HWND window) {
    const RECT r = WindowRect(window);
    return {r.right - r.left, r.bottom - r.top};
  }
  // The window's rectangle in the dialog's client coordinates.
  static RECT ClientRectOf(HWND dialog, HWND window) {
    RECT r = WindowRect(window);
    // Both corners are converted separately, since ScreenToClient takes one point at a time. This
    // puts page and frame into one coordinate system, so they compare directly.
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ::ScreenToClient(dialog, &corners[0]);
    ::ScreenToClient(dialog, &corners[1]);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  }
  // The buffer starts zeroed, so an index without a tab yields an empty string. The limit of 64
  // includes the terminator, leaving 63 characters of text.
  static std::string TabText(HWND dialog, int index) {
    WCHAR buffer[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 64;
    ::SendMessageW(::GetDlgItem(dialog, IDC_TAB), TCM_GETITEMW, static_cast<WPARAM>(index),
                   reinterpret_cast<LPARAM>(&item));
    return kvs::testing::text(buffer);
  }
  // Finds a page by its dialog resource number, which works because the page windows carry that
  // number as their child id.
  static HWND Page(HWND dialog, UINT id) { return ::GetDlgItem(dialog, static_cast<int>(id)); }
};

TEST_F(KvConfiguratonDlgTest, InitialisationMakesTabsPagesMenuAndHelpButton) {
  for (LANGID language : {LANG_ENGLISH_US, LANG_RUSSIAN_RU}) {
    SCOPED_TRACE(language);
    // The language has to be set before Run constructs the dialog, and the journals emptied, or
    // the exact lists checked below would also hold the first language's entries.
    kvs::standin::SetResourceLanguage(language);
    kvs::testing::journal("kt.services").clear();
    kvs::testing::journal("kvxctl.dialog").clear();
    const bool russian = language == LANG_RUSSIAN_RU;
    Run(DialogScript(IDD_KVCONFIGURATON_DIALOG).call([russian](HWND d) {
      EXPECT_EQ(::SendMessageW(::GetDlgItem(d, IDC_TAB), TCM_GETITEMCOUNT, 0, 0), 2);
      EXPECT_EQ(TabText(d, 0), russian ? "Настройка БД" : "Database configuration");
      EXPECT_EQ(TabText(d, 1), russian ? "Компьютер" : "Computer");
      EXPECT_TRUE(::IsWindowVisible(Page(d, IDD_DB_PALETTE)));
      EXPECT_FALSE(::IsWindowVisible(Page(d, IDD_COMPUTER_PAGE)));
      const RECT frame = ClientRectOf(d, ::GetDlgItem(d, IDC_PAGE_FRAME));
      // The hidden page is checked too: both must already fill the frame before the user first
      // switches tabs.
      for (UINT id : {IDD_DB_PALETTE, IDD_COMPUTER_PAGE}) {
        const RECT page = ClientRectOf(d, Page(d, id));
        EXPECT_EQ(std::vector<LONG>({page.left, page.top, page.right, page.bottom}),
                  std::vector<LONG>({frame.left, frame.top, frame.right, frame.bottom}))
            << id;
      }
      // FALSE asks for the window's own menu as it stands; TRUE would reset it to the default and
      // drop the added items.
      HMENU menu = ::GetSystemMenu(d, FALSE);
      const int count = ::GetMenuItemCount(menu);
      // Guards the positions count - 1 and count - 2 below from going negative.
      ASSERT_GE(count, 2);
      EXPECT_EQ(::GetMenuItemID(menu, count - 1), IDM_ABOUTBOX);
      // A separator reports id 0, whereas a submenu or a position that does not exist would report
      // -1.
      EXPECT_EQ(::GetMenuItemID(menu, count - 2), 0u) << "a separator";
    }));
    EXPECT_THAT(LinesStarting("kvxctl.dialog", "CxButtonLt"), ElementsAre("CxButtonLt #32770 57670 0"));
    // Checks order and number: each of the three ids is localised once, pages 129 and 131 before
    // 102.
    EXPECT_THAT(LinesStarting("kt.services", "localise"),
                ElementsAre("localise 129", "localise 131", "localise 102"));
  }
}

TEST_F(KvConfiguratonDlgTest, AnEmptyAboutTextAddsNoMenuItems) {
  static const StringResource kNoAbout[] = {{IDS_ABOUTBOX, LANG_ENGLISH_US, u""}};
  // The first run supplies the baseline, so the number of standard system menu items is not fixed
  // here. The difference of 2 is the About item and its separator.
  int withAbout = 0;
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG).call([&](HWND d) {
    withAbout = ::GetMenuItemCount(::GetSystemMenu(d, FALSE));
  }));
  // Replaces the About text with an empty one between the runs, so only the second dialog sees it.
  kvs::standin::RegisterStringTable(Module(), kNoAbout, std::size(kNoAbout));
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG).call([&](HWND d) {
    EXPECT_EQ(::GetMenuItemCount(::GetSystemMenu(d, FALSE)), withAbout - 2);
  }));
}

TEST_F(KvConfiguratonDlgTest, MinimumSizeFollowsThePageAndTheWindowOnlyGrows) {
  SIZE initial{};
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG).call([&](HWND d) { initial = WindowSize(d); }));
  // Page 129 fits as the window is; page 131 needs 200 pixels more in each direction.
  const RECT frameInitial = [&] {
    RECT r{};
    Run(DialogScript(IDD_KVCONFIGURATON_DIALOG).call([&](HWND d) {
      r = WindowRect(::GetDlgItem(d, IDC_PAGE_FRAME));
    }));
    return r;
  }();
  const LONG frameWidth = frameInitial.right - frameInitial.left,
             frameHeight = frameInitial.bottom - frameInitial.top;
  // The extra is everything outside the page frame. With a window 500 wide and a frame 400 wide it
  // is 100, so a page minimum of 350 gives a tracking minimum of 450, and one of 600 gives 700.
  const LONG extraWidth = initial.cx - frameWidth, extraHeight = initial.cy - frameHeight;
  // Set only after both measuring runs, as the minimums derive from their results. 50 below the
  // frame leaves the opening size alone; 200 above it forces growth on the tab switch.
  kvs::testing::kt::setDialogMinSize(IDD_DB_PALETTE, frameWidth - 50, frameHeight - 50);
  kvs::testing::kt::setDialogMinSize(IDD_COMPUTER_PAGE, frameWidth + 200, frameHeight + 200);
  // The extra is the window's size less the frame's at the time of asking (the frame keeps its size).
  MINMAXINFO asked{};
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG)
          .call([&](HWND d) {
            EXPECT_EQ(WindowSize(d).cx, initial.cx);
            EXPECT_EQ(WindowSize(d).cy, initial.cy);
            MINMAXINFO info{};
            ::SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
            EXPECT_EQ(info.ptMinTrackSize.x, frameWidth - 50 + extraWidth);
            EXPECT_EQ(info.ptMinTrackSize.y, frameHeight - 50 + extraHeight);
          })
          .select(IDC_TAB, 1)
          .call([&](HWND d) {
            EXPECT_EQ(WindowSize(d).cx, frameWidth + 200 + extraWidth);
            EXPECT_EQ(WindowSize(d).cy, frameHeight + 200 + extraHeight);
            EXPECT_TRUE(::IsWindowVisible(Page(d, IDD_COMPUTER_PAGE)));
            EXPECT_FALSE(::IsWindowVisible(Page(d, IDD_DB_PALETTE)));
          })
          .select(IDC_TAB, 0)
          .call([&](HWND d) {
            EXPECT_EQ(WindowSize(d).cx, frameWidth + 200 + extraWidth) << "never shrinks";
            EXPECT_EQ(WindowSize(d).cy, frameHeight + 200 + extraHeight) << "never shrinks";
            // The limit is asked for again instead of reusing the earlier sum, because the window
            // has grown. In the example the window is now 700 and the frame still 400, so the
            // extra is 300 and the minimum 350 + 300 = 650.
            EXPECT_TRUE(::IsWindowVisible(Page(d, IDD_DB_PALETTE)));
            ::SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&asked));
          })
          .resize(10, 10)
          .call([&](HWND d) {
            EXPECT_EQ(WindowSize(d).cx, asked.ptMinTrackSize.x) << "clamped";
            EXPECT_EQ(WindowSize(d).cy, asked.ptMinTrackSize.y) << "clamped";
          }));
  // Shows that the clamp really took effect: with a limit of 10 or less, the size checks could
  // pass without any clamping.
  EXPECT_GT(asked.ptMinTrackSize.x, 10);
}

TEST_F(KvConfiguratonDlgTest, AFailedMinimumLeavesThatDimension) {
  // No answer for page 129: the tracking limits stay as the caller set them.
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG).call([](HWND d) {
    MINMAXINFO info{};
    // Arbitrary distinct values, so a handler that zeroed, swapped or added to the limits would be
    // noticed.
    info.ptMinTrackSize = {11, 22};
    ::SendMessageW(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 11);
    EXPECT_EQ(info.ptMinTrackSize.y, 22);
  }));
}

TEST_F(KvConfiguratonDlgTest, MaximisingLaysOutAndRepaintsOnce) {
  // Created before the dialog runs so that it is there to receive the trace record checked at the
  // end.
  kvs::testing::core::MonitorWindow monitor;
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG)
          .call([](HWND) { kvs::testing::journal("win.msg").clear(); })
          .sysCommand(SC_MAXIMIZE)
          .call([&](HWND d) {
            // The default processing maximised the window first; the posted message then laid the
            // pages out once, redrew and moved by one pixel and back.
            const RECT now = WindowRect(d);
            const RECT frame = ClientRectOf(d, ::GetDlgItem(d, IDC_PAGE_FRAME));
            // Builds "left,top,width,height", the form in which the journal writes a SetWindowPos
            // call.
            const std::string place = std::to_string(frame.left) + "," + std::to_string(frame.top) + "," +
                                      std::to_string(frame.right - frame.left) + "," +
                                      std::to_string(frame.bottom - frame.top);
            std::vector<std::string> lines = Lines("win.msg");
            // Skips whatever the default maximising logged and starts at the first placement of
            // page 129.
            const auto from =
                std::find(lines.begin(), lines.end(), "SetWindowPos #32770:129 " + place + " - 0x4");
            ASSERT_NE(from, lines.end()) << testing::PrintToString(lines);
            // The comparison runs to the end of the journal, so a second layout or repaint would
            // show up as extra lines. Flag 0x4 keeps the z-order; 0x5 also keeps the size, which
            // is why the one-pixel moves can pass 0,0.
            EXPECT_THAT(std::vector<std::string>(from, lines.end()),
                        ElementsAre("SetWindowPos #32770:129 " + place + " - 0x4",
                                    "SetWindowPos #32770:131 " + place + " - 0x4", "WM_SETREDRAW #32770 0",
                                    "WM_SETREDRAW #32770 1", "InvalidateRect #32770 all 1",
                                    "SetWindowPos #32770 " + std::to_string(now.left + 1) + "," +
                                        std::to_string(now.top) + ",0,0 - 0x5",
                                    "SetWindowPos #32770 " + std::to_string(now.left) + "," +
                                        std::to_string(now.top) + ",0,0 - 0x5"));
            EXPECT_EQ(lines.front(), "WM_SYSCOMMAND #32770 0xF030");
          }));
  // Other records are passed over, so the flag is needed: without it the loop would succeed even
  // if the message never came.
  bool found = false;
  for (const auto& record : monitor.records()) {
    if (record.text != u"OnSysCommand: 61488 (0xF030)") continue;
    found = true;
    EXPECT_EQ(record.file, "Src\\KvConfiguraton\\KvConfiguratonDlg");
    // The reported line is part of the expectation, so a change to the dialog's source that shifts
    // it fails here.
    EXPECT_EQ(record.record.line, 225u);
  }
  EXPECT_TRUE(found);
}

TEST_F(KvConfiguratonDlgTest, AboutRunsTheContextCommandWhenRegistered) {
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG).sysCommand(IDM_ABOUTBOX));
  // Has to precede the registration: with no "about" command known, the item must not even attempt
  // a call. The journal is not cleared afterwards, so the single line expected below covers both
  // runs.
  EXPECT_THAT(LinesStarting("kvtyp.context", "RunCommand"), IsEmpty());
  int runs = 0;
  kvs::testing::kvtyp::context().registerCommand(u"about", [&] { ++runs; });
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG).sysCommand(IDM_ABOUTBOX));
  EXPECT_EQ(runs, 1);
  EXPECT_THAT(LinesStarting("kvtyp.context", "RunCommand"), ElementsAre("RunCommand about 1 0 0 0"));
}

TEST_F(KvConfiguratonDlgTest, HelpTopicFollowsThePage) {
  // Both help clicks happen in one dialog, with the tab switch between them, so the topic must be
  // looked up at each click.
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG).click(ID_HELP).select(IDC_TAB, 1).click(ID_HELP));
  EXPECT_THAT(LinesStarting("kvtyp.context", "ShowHelp"),
              ElementsAre("ShowHelp KVS_HELP_CFG_DB_PALETTE", "ShowHelp KVS_HELP_CFG_DIAG_PALETTE"));
}

TEST_F(KvConfiguratonDlgTest, ReadConfigurationShowsTheHardwareTextOrTheError) {
  // Selecting the tab alone leaves the text empty; only the button reads it. The failure is
  // switched on by a step between the two clicks, and the error then replaces the text already
  // shown.
  kvs::testing::kt::setHardwareText(u"Processor: P\r\n");
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG)
          .select(IDC_TAB, 1)
          .call([](HWND d) { EXPECT_EQ(Text(Page(d, IDD_COMPUTER_PAGE), IDC_HARDWARE_TEXT), ""); })
          .click(IDC_READ_CONFIGURATION)
          .call([](HWND d) {
            EXPECT_EQ(Text(Page(d, IDD_COMPUTER_PAGE), IDC_HARDWARE_TEXT), "Processor: P\r\n");
          })
          .call([](HWND) { kvs::testing::kt::failHardwareText(E_FAIL); })
          .click(IDC_READ_CONFIGURATION)
          .call([](HWND d) {
            EXPECT_EQ(Text(Page(d, IDD_COMPUTER_PAGE), IDC_HARDWARE_TEXT),
                      "Error getting hardware configuration");
          }));
}

TEST_F(KvConfiguratonDlgTest, TheMinimisedWindowPaintsItsIconCentred) {
  Run(DialogScript(IDD_KVCONFIGURATON_DIALOG)
          .sysCommand(SC_MINIMIZE)
          .call([](HWND d) {
            // Drops any drawing logged while minimising, so exactly one DrawIcon must come from
            // the WM_PAINT sent next.
            kvs::testing::journal("win.gdi").clear();
            ::SendMessageW(d, WM_PAINT, 0, 0);
            RECT client{};
            ::GetClientRect(d, &client);
            // Adding 1 rounds an odd gap up: a client 37 wide with a 32-pixel icon gives (37 - 32
            // + 1) / 2 = 3, not 2. The client's left and top are 0, so right and bottom serve as
            // its size.
            const int x = (client.right - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
            const int y = (client.bottom - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
            const std::string expected =
                "DrawIcon " + std::to_string(x) + "," + std::to_string(y) + " icon 128";
            const auto lines = LinesStarting("win.gdi", "DrawIcon");
            ASSERT_EQ(lines.size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test; the rest of the line is left unchecked.
            EXPECT_EQ(lines[0].rfind(expected, 0), 0u) << lines[0];
            // Comparing handles works because LoadIconW returns the same shared handle for a
            // resource that is already loaded.
            EXPECT_EQ(::SendMessageW(d, WM_QUERYDRAGICON, 0, 0),
                      reinterpret_cast<LRESULT>(::LoadIconW(Module(), MAKEINTRESOURCEW(IDR_MAINFRAME))));
          })
          .sysCommand(SC_RESTORE));
}

}  // namespace KVS_UNITY_ID
}  // namespace
