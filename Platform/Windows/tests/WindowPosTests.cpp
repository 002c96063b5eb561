// Window geometry and z-order, the system commands' default processing, painting, the posted-message
// queue, the system menu, cursors and icons.
#include <Windows/WindowPos.h>

#include <Windows/Resources.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::ElementsAre;

// Checks windows against two records: Seen holds what the window procedure received, and the
// "win.msg" journal holds the calls that were made. Calls pass from the test to the window
// functions, from there to RecordingProcedure, and on to DefWindowProcW, which may send further
// messages back through the same path. The fixture empties both records and builds one popup with
// three children, so each test starts from known places, sizes and order.
std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

// Noting a message does not consume it: everything goes on to DefWindowProcW, which carries out
// the system commands. WM_SIZE packs the width in the low word of lParam and the height in the
// high word, and wParam tells the kind of change.
LRESULT RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE)
    Seen().push_back("size " + std::to_string(wParam) + " " + std::to_string(LOWORD(lParam)) + "," +
                     std::to_string(HIWORD(lParam)));
  if (message == WM_PAINT) Seen().push_back("paint");
  if (message == WM_USER + 1) Seen().push_back("user " + std::to_string(wParam));
  if (message == WM_CLOSE) Seen().push_back("close");
  return DefWindowProcW(window, message, wParam, lParam);
}

class WindowPosTest : public ::testing::Test {
 protected:
  // Seen is emptied before the windows are made, so a noted message caused by creation would show
  // up in a test's list. The journal is cleared last, which keeps the creation calls out of it.
  void SetUp() override {
    Seen().clear();
    WNDCLASSW windowClass{};
    windowClass.lpszClassName = u"PosProbe";
    windowClass.lpfnWndProc = RecordingProcedure;
    RegisterClassW(&windowClass);
    m_top = CreateWindowExW(0, u"PosProbe", u"top", WS_POPUP, 100, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries its id, and the journal names the child by it,
    // as in "PosProbe:1". Child n starts at x = 10 * n and measures 30 by 40.
    for (int id = 1; id <= 3; ++id)
      m_children.push_back(CreateWindowExW(0, u"PosProbe", u"", WS_CHILD, 10 * id, 20, 30, 40, m_top,
                                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr));
    kvs::testing::journal("win.msg").clear();
  }
  // Walks from the topmost child downwards; new children are added at the bottom, so the first
  // order is that of creation.
  std::vector<HWND> zOrder() const {
    std::vector<HWND> order;
    for (HWND child = GetWindow(m_top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) order.push_back(child);
    return order;
  }
  static std::vector<std::string> lines() { return kvs::testing::journal("win.msg").lines(); }

  HWND m_top = nullptr;
  std::vector<HWND> m_children;
};

TEST_F(WindowPosTest, SetWindowPosMovesSizesAndReordersAsItsFlagsSay) {
  HWND a = m_children[0], b = m_children[1], c = m_children[2];
  EXPECT_THAT(zOrder(), ElementsAre(a, b, c));
  SetWindowPos(a, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // below c, place and size kept
  EXPECT_THAT(zOrder(), ElementsAre(b, c, a));
  SetWindowPos(c, HWND_TOP, 5, 6, 0, 0, SWP_NOSIZE);
  EXPECT_THAT(zOrder(), ElementsAre(c, b, a));
  MoveWindow(b, 1, 2, 50, 60, TRUE);
  EXPECT_THAT(zOrder(), ElementsAre(c, b, a));
  MoveWindow(b, 3, 4, 50, 60, FALSE);  // same size: no WM_SIZE
  EXPECT_THAT(Seen(), ElementsAre("size 0 50,60"));
  // MoveWindow appears as a SetWindowPos call with "-" for the missing neighbour. Its flags are
  // 0x4, which keeps the z-order, plus 0x8 when no repaint is wanted, giving 0xC.
  EXPECT_THAT(lines(), ElementsAre("SetWindowPos PosProbe:1 0,0,0,0 PosProbe:3 0x3",
                                   "SetWindowPos PosProbe:3 5,6,0,0 top 0x1",
                                   "SetWindowPos PosProbe:2 1,2,50,60 - 0x4", "SetWindowPos PosProbe:2 3,4,50,60 - 0xC"));

  RECT rect{};
  // The child lies at 5,6 in a parent at 100,50, hence 105,56, and its width of 30 puts the right
  // edge at 135.
  GetWindowRect(c, &rect);  // a child's screen rectangle goes through its parent's place
  EXPECT_EQ(rect.left, 105);
  EXPECT_EQ(rect.top, 56);
  EXPECT_EQ(rect.right, 135);
  GetClientRect(b, &rect);
  EXPECT_EQ(rect.right, 50);
  EXPECT_EQ(rect.bottom, 60);
  POINT point{110, 60};
  // Window b now lies at 3,4 in its parent, so its screen origin is 103,54 and the point 110,60
  // becomes 7,6.
  ScreenToClient(b, &point);
  EXPECT_EQ(point.x, 7);
  EXPECT_EQ(point.y, 6);
}

TEST_F(WindowPosTest, SystemCommandsMaximiseMinimiseAndRestore) {
  SendMessageW(m_top, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(IsZoomed(m_top));
  SendMessageW(m_top, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsZoomed(m_top));
  SendMessageW(m_top, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(m_top));
  RECT rect{};
  GetClientRect(m_top, &rect);  // an iconic window keeps its rectangle
  EXPECT_EQ(rect.right, 400);
  SendMessageW(m_top, WM_SYSCOMMAND, SC_RESTORE, 0);
  SendMessageW(m_top, WM_SYSCOMMAND, SC_CLOSE, 0);
  // The earlier client rectangle had left 0, so reading 100 shows that the window still answers
  // after the close command, back at its restored place.
  GetWindowRect(m_top, &rect);
  EXPECT_EQ(rect.left, 100);
  // The first number is the kind of change: 2 maximised, 1 minimised, 0 restored. Minimising
  // reports 0,0 although the client rectangle keeps its size.
  EXPECT_THAT(Seen(), ElementsAre("size 2 1920,1080", "size 0 400,300", "size 1 0,0", "size 0 400,300", "close"));
}

// The first update finds nothing invalid and paints nothing. The two invalidations then merge into
// one paint, which leaves nothing for the last update.
TEST_F(WindowPosTest, InvalidatedWindowsPaintOnceOnUpdate) {
  UpdateWindow(m_top);
  InvalidateRect(m_top, nullptr, TRUE);
  const RECT part{1, 2, 3, 4};
  InvalidateRect(m_top, &part, FALSE);
  UpdateWindow(m_top);
  UpdateWindow(m_top);
  SendMessageW(m_top, WM_SETREDRAW, FALSE, 0);
  EXPECT_THAT(Seen(), ElementsAre("paint"));
  // The last number of an InvalidateRect line is the erase flag; UpdateWindow leaves no line of
  // its own.
  EXPECT_THAT(lines(), ElementsAre("InvalidateRect PosProbe all 1", "InvalidateRect PosProbe 1,2,3,4 0",
                                   "WM_SETREDRAW PosProbe 0"));
}

TEST_F(WindowPosTest, PostedMessagesWaitInOrderAndDropForGoneWindows) {
  PostMessageW(m_top, WM_USER + 1, 1, 0);
  PostMessageW(m_children[0], WM_USER + 1, 2, 0);
  PostMessageW(m_children[1], WM_USER + 1, 3, 0);
  EXPECT_FALSE(PostMessageW(nullptr, WM_USER + 1, 4, 0));
  EXPECT_TRUE(Seen().empty());
  MSG message{};
  // The filter skips the earlier message for the top window, and PM_NOREMOVE leaves the found one
  // queued, so the pump below still delivers it.
  ASSERT_TRUE(PeekMessageW(&message, m_children[0], 0, 0, PM_NOREMOVE));  // for that window only
  EXPECT_EQ(message.wParam, 2u);
  DestroyWindow(m_children[1]);
  // The message for the destroyed child is taken out and counted but reaches no procedure, so
  // three are pumped and two are seen.
  EXPECT_EQ(kvs::standin::PumpMessages(), 3);
  EXPECT_THAT(Seen(), ElementsAre("user 1", "user 2"));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(WindowPosTest, TheSystemMenuIsMadeOnceAndTakesAppendedItems) {
  HMENU menu = GetSystemMenu(m_top, FALSE);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetSystemMenu(m_top, FALSE), menu);
  // The number of standard items is read, not assumed, so the positions below hold whatever the
  // menu starts with.
  const int standard = GetMenuItemCount(menu);
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, 16, u"&About");
  EXPECT_EQ(GetMenuItemCount(menu), standard + 2);
  EXPECT_EQ(GetMenuItemID(menu, standard), 0u);
  EXPECT_EQ(GetMenuItemID(menu, standard + 1), 16u);
  WCHAR text[16];
  // The returned length leaves out the terminator but counts the ampersand, which stays in the
  // text.
  EXPECT_EQ(GetMenuStringW(menu, 16, text, 16, MF_BYCOMMAND), 6);
  EXPECT_EQ(std::u16string(text), u"&About");
  // TRUE puts the standard menu back and returns null; the handle obtained earlier still works and
  // shows the original count.
  EXPECT_EQ(GetSystemMenu(m_top, TRUE), nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), standard);
}

TEST_F(WindowPosTest, CursorsAndIconsAreJournaled) {
  const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
  // SetCursor returns the cursor it replaces, and at first there is none.
  EXPECT_EQ(SetCursor(wait), nullptr);
  EXPECT_EQ(SetCursor(LoadCursorW(nullptr, IDC_ARROW)), wait);
  EXPECT_THAT(lines(), ElementsAre("SetCursor IDC_WAIT", "SetCursor IDC_ARROW"));

  // The module handle is a made-up number; loading the same id from it twice must give the same
  // icon handle.
  const HICON icon = LoadIconW(reinterpret_cast<HINSTANCE>(0x5000), MAKEINTRESOURCEW(128));
  EXPECT_EQ(LoadIconW(reinterpret_cast<HINSTANCE>(0x5000), MAKEINTRESOURCEW(128)), icon);
  HDC dc = GetDC(m_top);
  EXPECT_TRUE(DrawIcon(dc, 184, 134, icon));
  // An unknown icon handle is refused and leaves no line, which is why the "win.gdi" journal holds
  // exactly one.
  EXPECT_FALSE(DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(0x99)));
  ReleaseDC(m_top, dc);
  const auto gdi = kvs::testing::journal("win.gdi").lines();
  ASSERT_EQ(gdi.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this tests a prefix and
  // leaves the rest of the line open.
  EXPECT_EQ(gdi[0].rfind("DrawIcon 184,134 icon 128 | ", 0), 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
