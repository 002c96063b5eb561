// The library's scale control in a parent window: the value shown, enabling, a typed value reaching the
// parent; and the tool bar's viewport images.
#include <KvxCtl/CxToolBar.h>
#include <KvxCtl/KvxScaleControl.h>
#include <KvxCtl/Testing/KvxCtlScaleTesting.h>

#include <MFC/AfxWin.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

// Stands in for the window that hosts a scale control and notes each value the control reports.
// KVX_SCM_SETSCALE goes both ways: sent to the control it sets the value, and sent by the control
// to its parent it carries the control's id and a pointer to the typed value. The test drives both
// directions and then tries the tool bar in the same parent.
class ScaleParent : public CWnd {
 public:
  std::vector<std::pair<WPARAM, double>> changes;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == KVX_SCM_SETSCALE) {
      // The double is copied out during the message, as lParam only points at the sender's value.
      changes.emplace_back(wParam, *reinterpret_cast<const double*>(lParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST(KvxScaleControl, ShowsValuesAndReportsTypedOnes) {
  ASSERT_TRUE(KvxRegisterScaleControl());
  // Registering twice has to succeed, so several users can each ask for the class.
  ASSERT_TRUE(KvxRegisterScaleControl()) << "again";
  ScaleParent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP, RECT{0, 0, 300, 100}, nullptr, 0));
  HWND control = CreateWindowExW(0, KVX_SCALE_CONTROL_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20,
                                 parent.GetSafeHwnd(), reinterpret_cast<HMENU>(std::intptr_t{6006}), nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  // A new control shows 1 until it is told otherwise.
  EXPECT_DOUBLE_EQ(kvs::testing::kvxctl::scaleControlValue(control), 1.0);
  double shown = 100.0;
  SendMessageW(control, KVX_SCM_SETSCALE, 0, reinterpret_cast<LPARAM>(&shown));
  EXPECT_DOUBLE_EQ(kvs::testing::kvxctl::scaleControlValue(control), 100.0);
  EXPECT_TRUE(parent.changes.empty()) << "setting is not a change";

  EXPECT_TRUE(kvs::testing::kvxctl::typeScale(control, 50.0));
  ASSERT_EQ(parent.changes.size(), 1u);
  // 6006 is the child id given as the menu argument of CreateWindowExW.
  EXPECT_EQ(parent.changes[0].first, WPARAM{6006});
  EXPECT_DOUBLE_EQ(parent.changes[0].second, 50.0);

  SendMessageW(control, KVX_SCM_ENABLE, FALSE, 0);
  EXPECT_FALSE(kvs::testing::kvxctl::scaleControlEnabled(control));
  EXPECT_FALSE(kvs::testing::kvxctl::typeScale(control, 20.0)) << "disabled";
  // Still the one change from before: the refused typing sent nothing to the parent.
  EXPECT_EQ(parent.changes.size(), 1u);
  EXPECT_FALSE(kvs::testing::kvxctl::typeScale(parent.GetSafeHwnd(), 20.0)) << "no scale control";

  CxToolBar bar;
  ASSERT_TRUE(bar.Create(&parent, RECT{0, 0, 0, 0}, 0xE800));
  EXPECT_TRUE(bar.AddButton(30002, KVX_IMAGE_VIEWPORT_UNLOCKED));
  EXPECT_TRUE(bar.SetButtonImage(30002, KVX_IMAGE_VIEWPORT_LOCKED));
  EXPECT_EQ(bar.ButtonImage(30002), KVX_IMAGE_VIEWPORT_LOCKED);
  // An unknown image and, below, an unknown button are both refused.
  EXPECT_FALSE(bar.SetButtonImage(30002, 999));
  EXPECT_FALSE(bar.SetButtonImage(30003, KVX_IMAGE_VIEWPORT_LOCKED));
  bar.DestroyWindow();
  parent.DestroyWindow();
  EXPECT_DOUBLE_EQ(kvs::testing::kvxctl::scaleControlValue(control), 0.0) << "gone with its parent";
}

}  // namespace KVS_UNITY_ID
}  // namespace
