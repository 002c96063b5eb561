// The headless tool bar: its row of buttons and separators, the window sized to it, enabling, a click
// reaching the parent, and the library's texts of its image tokens.
#include <KvxCtl/CxToolBar.h>

#include <KvxCtl/KvxCtl.h>
#include <MFC/AfxWin.h>
#include <Windows/Controls.h>
#include <Windows/Kernel.h>
#include <Windows/Resources.h>
#include <Windows/WindowPos.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Keeps the wParam of each command it receives, in order of arrival, so the test can compare both
// control id and notification code.
class ToolBarParent : public CWnd {
 public:
  std::vector<WPARAM> commands;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(wParam);
    // TRUE marks the command as handled, which ends its routing here.
    return TRUE;
  }
};

TEST(CxToolBar, ButtonsSizeTheRowAndClicksReachTheParent) {
  ToolBarParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP, RECT{0, 0, 300, 100}, nullptr, 0));
  CxToolBar bar;
  // A create refused for want of a parent leaves the bar usable: the next call succeeds on the
  // same object.
  EXPECT_FALSE(bar.Create(nullptr, RECT{4, 6, 0, 0}, 0xE800));
  ASSERT_TRUE(bar.Create(&parent, RECT{4, 6, 0, 0}, 0xE800));
  EXPECT_TRUE(bar.AddButton(5001, KVX_IMAGE_SET_SCALE));
  EXPECT_TRUE(bar.AddButton(5002, KVX_IMAGE_GET_SCALE));
  EXPECT_FALSE(bar.AddButton(5002, KVX_IMAGE_SET_SCALE)) << "an id in use";
  EXPECT_FALSE(bar.AddButton(5003, 999)) << "an unknown image";
  bar.AddSeparator();
  bar.UpdatePosition(0);
  // The separator is listed as id 0, and the two refused adds left no entry.
  EXPECT_EQ(bar.Buttons(), (std::vector<UINT>{5001, 5002, 0}));
  EXPECT_EQ(bar.ButtonImage(5002), KVX_IMAGE_GET_SCALE);
  RECT rect{};
  bar.GetWindowRect(&rect);
  // GetWindowRect answers in screen coordinates, while the 4, 6 given to Create are relative to
  // the parent.
  parent.ScreenToClient(&rect);
  EXPECT_EQ(rect.left, 4);
  EXPECT_EQ(rect.top, 6);
  EXPECT_EQ(rect.right - rect.left, 2 * kCxToolButtonWidth + kCxToolSeparatorWidth);
  EXPECT_EQ(rect.bottom - rect.top, kCxToolButtonHeight);

  EXPECT_TRUE(bar.ClickButton(5002));
  EXPECT_TRUE(bar.EnableButton(5002, FALSE));
  EXPECT_FALSE(bar.IsButtonEnabled(5002));
  EXPECT_FALSE(bar.ClickButton(5002)) << "disabled";
  EXPECT_FALSE(bar.ClickButton(0)) << "a separator is no button";
  EXPECT_FALSE(bar.EnableButton(77));
  // Of the four clicks only the first, made while 5002 was enabled, arrives.
  EXPECT_EQ(parent.commands, (std::vector<WPARAM>{MAKEWPARAM(5002, BN_CLICKED)}));

  const HMODULE module = GetModuleHandleW(u"KvxCtl.dll");
  ASSERT_NE(module, nullptr);
  const WCHAR* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource text itself, which need
  // not be null-terminated, so the returned length bounds the string.
  const int length = LoadStringW(module, KVX_IMAGE_SET_SCALE, reinterpret_cast<LPWSTR>(&text), 0);
  EXPECT_EQ(std::u16string(text, static_cast<std::size_t>(length)), u"Apply scale to objects");
  bar.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace KVS_UNITY_ID
}  // namespace
