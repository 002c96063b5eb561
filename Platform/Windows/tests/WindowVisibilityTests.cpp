// Showing and hiding windows (WM_SHOWWINDOW, WM_WINDOWPOSCHANGED), moving a window under another
// parent, the cursor position, and the geometry and enabled state read back.
#include <Windows/WindowPos.h>

#include <Windows/Testing/Hooks.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  char text[96];
  if (message == WM_SHOWWINDOW) {
    std::snprintf(text, sizeof text, "show %d visible %d", static_cast<int>(wParam), IsWindowVisible(window));
    Seen().push_back(text);
  } else if (message == WM_WINDOWPOSCHANGED) {
    const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
    std::snprintf(text, sizeof text, "posChanged 0x%X visible %d", position->flags, IsWindowVisible(window));
    Seen().push_back(text);
  } else if (message == WM_SIZE) {
    std::snprintf(text, sizeof text, "size %d,%d", LOWORD(lParam), HIWORD(lParam));
    Seen().push_back(text);
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class WindowVisibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Seen().clear();
    WNDCLASSW windowClass{};
    windowClass.lpszClassName = u"VisibilityProbe";
    windowClass.lpfnWndProc = Procedure;
    RegisterClassW(&windowClass);
    m_top = CreateWindowExW(0, u"VisibilityProbe", u"", WS_POPUP, 100, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
    m_child = CreateWindowExW(0, u"VisibilityProbe", u"", WS_CHILD, 10, 20, 30, 40, m_top, nullptr, nullptr, nullptr);
  }
  HWND m_top = nullptr;
  HWND m_child = nullptr;
};

constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER;

TEST_F(WindowVisibilityTest, ShowAndHideSendTheMessagesOnlyWhenTheVisibilityChanges) {
  char shown[64], hidden[64];
  std::snprintf(shown, sizeof shown, "posChanged 0x%X visible 1", kKeep | SWP_SHOWWINDOW);
  std::snprintf(hidden, sizeof hidden, "posChanged 0x%X visible 0", kKeep | SWP_HIDEWINDOW);

  EXPECT_FALSE(ShowWindow(m_top, SW_SHOW));
  EXPECT_TRUE(ShowWindow(m_top, SW_SHOW));  // already visible: nothing sent
  EXPECT_TRUE(ShowWindow(m_top, SW_HIDE));
  EXPECT_FALSE(ShowWindow(m_top, SW_HIDE));
  EXPECT_THAT(Seen(), ElementsAre("show 1 visible 0", shown, "show 0 visible 1", hidden));
}

TEST_F(WindowVisibilityTest, SetWindowPosSendsOnePositionChangeForAVisibilityChangeAndASizeForAResize) {
  char text[64];
  SetWindowPos(m_top, nullptr, 0, 0, 500, 300, SWP_NOZORDER | SWP_SHOWWINDOW);
  std::snprintf(text, sizeof text, "posChanged 0x%X visible 1", SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_THAT(Seen(), ElementsAre("size 500,300", text));

  Seen().clear();
  SetWindowPos(m_top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  EXPECT_THAT(Seen(), IsEmpty());
  SetWindowPos(m_top, nullptr, 0, 0, 0, 0, kKeep | SWP_HIDEWINDOW);
  std::snprintf(text, sizeof text, "posChanged 0x%X visible 0", kKeep | SWP_HIDEWINDOW);
  EXPECT_THAT(Seen(), ElementsAre(text));
  EXPECT_FALSE(IsWindowVisible(m_top));
}

TEST_F(WindowVisibilityTest, DestroyingAVisibleWindowSendsNoVisibilityMessage) {
  ShowWindow(m_top, SW_SHOW);
  Seen().clear();
  DestroyWindow(m_top);
  EXPECT_THAT(Seen(), IsEmpty());
}

TEST_F(WindowVisibilityTest, SetParentKeepsTheRectangleInTheNewParentsCoordinates) {
  const HWND other = CreateWindowExW(0, u"VisibilityProbe", u"", WS_POPUP, 300, 200, 100, 100, nullptr, nullptr,
                                     nullptr, nullptr);
  EXPECT_EQ(SetParent(m_child, other), m_top);
  EXPECT_EQ(GetParent(m_child), other);
  EXPECT_TRUE(IsChild(other, m_child));
  EXPECT_FALSE(IsChild(m_top, m_child));
  EXPECT_EQ(GetWindow(other, GW_CHILD), m_child);
  RECT rect{};
  GetWindowRect(m_child, &rect);
  EXPECT_EQ(rect.left, 310);
  EXPECT_EQ(rect.top, 220);
  EXPECT_EQ(rect.right, 340);

  // A popup put under a parent becomes its child; a null parent makes it top-level again.
  const HWND popup = CreateWindowExW(0, u"VisibilityProbe", u"", WS_POPUP, 5, 5, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SetParent(popup, m_top), nullptr);
  EXPECT_EQ(GetParent(popup), m_top);
  EXPECT_EQ(GetWindowLongW(popup, GWL_STYLE) & (WS_CHILD | WS_POPUP), static_cast<LONG>(WS_CHILD));
  EXPECT_EQ(SetParent(popup, nullptr), m_top);
  EXPECT_EQ(GetParent(popup), nullptr);

  // Refused: a cycle, the window itself, a handle that is no window.
  EXPECT_EQ(SetParent(other, m_child), nullptr);
  EXPECT_EQ(SetParent(other, other), nullptr);
  EXPECT_EQ(SetParent(m_child, reinterpret_cast<HWND>(0x5)), nullptr);
  EXPECT_EQ(GetParent(m_child), other);
  DestroyWindow(other);
  EXPECT_FALSE(IsWindow(m_child));  // destroyed with its new parent
}

TEST_F(WindowVisibilityTest, MoveEnableAndTheRectanglesReadBack) {
  MoveWindow(m_child, 4, 6, 50, 60, TRUE);
  RECT window{}, client{};
  GetWindowRect(m_child, &window);
  GetClientRect(m_child, &client);
  EXPECT_EQ(window.left, 104);
  EXPECT_EQ(window.bottom, 50 + 6 + 60);
  EXPECT_EQ(client.right, 50);
  EXPECT_EQ(client.bottom, 60);
  EXPECT_THAT(Seen(), ElementsAre("size 50,60"));
  EXPECT_FALSE(EnableWindow(m_child, FALSE));
  EXPECT_FALSE(IsWindowEnabled(m_child));
  EXPECT_TRUE(EnableWindow(m_child, TRUE));
  EXPECT_TRUE(IsWindowEnabled(m_child));
}

TEST_F(WindowVisibilityTest, TheCursorFollowsTheScriptedMouseAndTheMoveCursorIsAFixedHandle) {
  POINT point{-1, -1};
  ASSERT_TRUE(GetCursorPos(&point));
  EXPECT_EQ(point.x, 0);
  kvs::testing::deliverMouse(WM_MOUSEMOVE, m_top, POINT{140, 90});
  GetCursorPos(&point);
  EXPECT_EQ(point.x, 140);
  EXPECT_EQ(point.y, 90);
  const HCURSOR sizeAll = LoadCursorW(nullptr, IDC_SIZEALL);
  ASSERT_NE(sizeAll, nullptr);
  EXPECT_EQ(sizeAll, LoadCursorW(nullptr, IDC_SIZEALL));
  EXPECT_NE(sizeAll, LoadCursorW(nullptr, IDC_ARROW));
  SetCursor(sizeAll);
  EXPECT_EQ(GetCursor(), sizeAll);
}

}  // namespace KVS_UNITY_ID
}  // namespace
