// Run-time classes: dynamic creation, kind tests along the base chain, and the framework window made
// with CreateEx whose messages reach the object's handlers.
#include <MFC/Afx.h>

#include <Windows/Testing/Hooks.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Two halves are tested: run-time class records, and windows whose messages arrive at virtual
// handlers. The global KvProbe classes form a small tree, one base that cannot be created
// dynamically and two creatable siblings, so kind tests can be tried upwards, downwards and
// sideways. ProbeWindow writes each handler call into one list, and the order of that list is what
// the window test compares.
class KvProbeShape : public CObject {
  DECLARE_DYNAMIC(KvProbeShape)
};
class KvProbeCircle : public KvProbeShape {
  DECLARE_DYNCREATE(KvProbeCircle)
};
class KvProbeSquare : public KvProbeShape {
  DECLARE_DYNCREATE(KvProbeSquare)
};
IMPLEMENT_DYNAMIC(KvProbeShape, CObject)
IMPLEMENT_DYNCREATE(KvProbeCircle, KvProbeShape)
IMPLEMENT_DYNCREATE(KvProbeSquare, KvProbeShape)

namespace {
namespace KVS_UNITY_ID {

using testing::ElementsAre;

TEST(RuntimeClassTest, AnObjectMadeFromItsClassIsOfItsOwnKindAndItsBasesButNotASiblings) {
  std::unique_ptr<CObject> made(RUNTIME_CLASS(KvProbeCircle)->CreateObject());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetRuntimeClass(), RUNTIME_CLASS(KvProbeCircle));
  EXPECT_STREQ(made->GetRuntimeClass()->m_lpszClassName, "KvProbeCircle");
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(KvProbeCircle)));
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(KvProbeShape)));
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CObject)));
  EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(KvProbeSquare)));
  EXPECT_FALSE(made->IsKindOf(RUNTIME_CLASS(CWnd)));
  EXPECT_FALSE(made->IsKindOf(nullptr));
  // Derivation is followed from a class towards its bases only, so a base is not derived from its
  // child.
  EXPECT_FALSE(RUNTIME_CLASS(KvProbeShape)->IsDerivedFrom(RUNTIME_CLASS(KvProbeCircle)));
  // The class is declared with DECLARE_DYNAMIC, which gives kind information but no way to create
  // an object.
  EXPECT_EQ(RUNTIME_CLASS(KvProbeShape)->CreateObject(), nullptr);  // not dynamically creatable

  std::unique_ptr<CObject> window(RUNTIME_CLASS(CWnd)->CreateObject());
  EXPECT_TRUE(window->IsKindOf(RUNTIME_CLASS(CObject)));
}

class ProbeWindow : public CWnd {
 public:
  // One list for all handlers, so that their order relative to each other is kept.
  std::vector<std::string> seen;

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override {
    seen.push_back("down " + std::to_string(flags) + " " + std::to_string(point.x) + "," + std::to_string(point.y));
    CWnd::OnLButtonDown(flags, point);
  }
  void OnMouseMove(UINT, CPoint point) override {
    seen.push_back("move " + std::to_string(point.x) + "," + std::to_string(point.y));
  }
  void OnShowWindow(BOOL show, UINT) override { seen.push_back(show ? "show" : "hide"); }
  void OnWindowPosChanged(WINDOWPOS* position) override {
    // Only the SWP_SHOWWINDOW bit is looked at, so any change without it is written as hidden.
    seen.push_back((position->flags & SWP_SHOWWINDOW) ? "posChanged shown" : "posChanged hidden");
    CWnd::OnWindowPosChanged(position);
  }
  void OnSize(UINT, int cx, int cy) override { seen.push_back("size " + std::to_string(cx) + "," + std::to_string(cy)); }
};

TEST(FrameworkWindowTest, CreateExRoutesTheWindowsMessagesToTheOverrides) {
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, u"frame", WS_POPUP, CRect(100, 100, 500, 400), nullptr, 0));
  ProbeWindow window;
  ASSERT_TRUE(window.CreateEx(0, nullptr, u"probe", WS_CHILD, CRect(10, 20, 110, 70), &parent, 42));
  EXPECT_EQ(CWnd::FromHandlePermanent(window), &window);
  EXPECT_EQ(::GetParent(window), parent.GetSafeHwnd());
  EXPECT_EQ(window.GetDlgCtrlID(), 42);
  // The object already has a window, so a second creation is refused and the first window stays.
  EXPECT_FALSE(window.CreateEx(0, nullptr, u"again", WS_CHILD, CRect(0, 0, 1, 1), &parent, 1));

  window.ShowWindow(SW_SHOW);
  // The point is in screen coordinates: the parent's corner 100,100 plus the child's 10,20 puts
  // the child at 110,120, so 115,125 arrives as 5,5.
  kvs::testing::deliverMouse(WM_MOUSEMOVE, window, POINT{115, 125});
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(7, 9));
  // The corner stays at 10,20 and the size goes from 100 by 50 to 60 by 30, which gives the "size
  // 60,30" entry.
  window.MoveWindow(10, 20, 60, 30);
  window.ShowWindow(SW_HIDE);
  EXPECT_THAT(window.seen, ElementsAre("show", "posChanged shown", "move 5,5", "down 1 7,9", "size 60,30", "hide",
                                       "posChanged hidden"));

  window.DestroyWindow();
  EXPECT_EQ(window.GetSafeHwnd(), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
