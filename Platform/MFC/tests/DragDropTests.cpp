// OLE drag and drop through the scripted drag: entering, moving over and dropping on registered
// targets, Escape, windows without a target, and the journal of the drag.
#include <MFC/AfxOle.h>

#include <MFC/Testing/DragTesting.h>
#include <Windows/Testing/ExchangeTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <Windows/WindowPos.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::DragScript;
using kvs::testing::DragStep;
using testing::ElementsAre;

class RecordingTarget : public COleDropTarget {
 public:
  explicit RecordingTarget(UINT format) : m_format(format) {}
  std::vector<std::string> seen;
  std::string dropped;

  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD, CPoint point) override {
    seen.push_back("enter " + std::to_string(point.x) + "," + std::to_string(point.y));
    return data->IsDataAvailable(static_cast<CLIPFORMAT>(m_format)) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint point) override {
    seen.push_back("over " + std::to_string(point.x) + "," + std::to_string(point.y));
    return data->IsDataAvailable(static_cast<CLIPFORMAT>(m_format)) ? DROPEFFECT_MOVE : DROPEFFECT_NONE;
  }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint) override {
    seen.push_back("drop " + std::to_string(effect));
    const HGLOBAL block = data->GetGlobalData(static_cast<CLIPFORMAT>(m_format));
    if (!block) return FALSE;
    dropped = static_cast<const char*>(::GlobalLock(block));
    ::GlobalUnlock(block);
    return TRUE;
  }
  void OnDragLeave(CWnd*) override { seen.push_back("leave"); }

 private:
  UINT m_format;
};

class CancelRecordingSource : public COleDropSource {
 public:
  bool cancelled = false;
  SCODE QueryContinueDrag(BOOL escape, DWORD keys) override {
    const SCODE answer = COleDropSource::QueryContinueDrag(escape, keys);
    cancelled = answer == DRAGDROP_S_CANCEL;
    return answer;
  }
};

class DragDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvs::testing::checkGlobalBlocksAtEnd();
    m_format = ::RegisterClipboardFormatW(u"KvProbeDrag");
    ASSERT_TRUE(m_left.CreateEx(0, nullptr, u"left", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(m_right.CreateEx(0, nullptr, u"right", WS_POPUP | WS_VISIBLE, CRect(200, 0, 300, 100), nullptr, 0));
    ASSERT_TRUE(m_bare.CreateEx(0, nullptr, u"bare", WS_POPUP | WS_VISIBLE, CRect(400, 0, 500, 100), nullptr, 0));
    ASSERT_TRUE(m_target.Register(&m_right));
    const HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, 8);
    std::memcpy(::GlobalLock(block), "payload", 8);
    ::GlobalUnlock(block);
    m_source.CacheGlobalData(static_cast<CLIPFORMAT>(m_format), block);
  }
  static std::vector<std::string> drag() { return kvs::testing::journal("mfc.drag").lines(); }

  UINT m_format = 0;
  CWnd m_left, m_right, m_bare;
  RecordingTarget m_target{m_format};
  COleDataSource m_source;
  CancelRecordingSource m_dropSource;
};

TEST_F(DragDropTest, ADropOnARegisteredTargetEntersMovesOverAndDropsTheReadableBlock) {
  RecordingTarget target(m_format);  // the fixture's target was made before the format existed
  m_target.Revoke();
  ASSERT_TRUE(target.Register(&m_right));
  kvs::testing::script().add(DragScript({DragStep::move(50, 50), DragStep::move(210, 20), DragStep::move(220, 30),
                                         DragStep::move(230, 40), DragStep::drop()}));
  EXPECT_EQ(m_source.DoDragDrop(DROPEFFECT_MOVE, nullptr, &m_dropSource), DROPEFFECT_MOVE);
  EXPECT_THAT(target.seen, ElementsAre("enter 10,20", "over 20,30", "over 30,40", "drop 2"));
  EXPECT_EQ(target.dropped, "payload");
  EXPECT_FALSE(m_dropSource.cancelled);
  POINT cursor{};
  ::GetCursorPos(&cursor);
  EXPECT_EQ(cursor.x, 230);
  EXPECT_THAT(drag(), ElementsAre(testing::StartsWith("DoDragDrop 0xC"), "none 50,50", "enter AfxWnd 2",
                                  "over AfxWnd 2", "over AfxWnd 2", "drop AfxWnd 2"));
  target.Revoke();
}

TEST_F(DragDropTest, EscapeCancelsWithoutADrop) {
  RecordingTarget target(m_format);
  m_target.Revoke();
  target.Register(&m_right);
  kvs::testing::script().add(DragScript({DragStep::move(210, 20), DragStep::escape()}));
  EXPECT_EQ(m_source.DoDragDrop(DROPEFFECT_MOVE, nullptr, &m_dropSource), DROPEFFECT_NONE);
  EXPECT_TRUE(m_dropSource.cancelled);
  EXPECT_THAT(target.seen, ElementsAre("enter 10,20", "leave"));
  EXPECT_THAT(drag(), ElementsAre(testing::_, "enter AfxWnd 2", "leave AfxWnd", "cancel"));
}

TEST_F(DragDropTest, APointOverAWindowWithoutATargetGivesNoEffectAndNoDrop) {
  kvs::testing::script().add(DragScript({DragStep::move(450, 50), DragStep::drop()}));
  EXPECT_EQ(m_source.DoDragDrop(DROPEFFECT_MOVE, nullptr, &m_dropSource), DROPEFFECT_NONE);
  EXPECT_THAT(drag(), ElementsAre(testing::_, "none 450,50", "drop none 0"));
}

TEST_F(DragDropTest, ATargetAnsweringNoEffectGetsNoDropAndALeave) {
  // The fixture's target looks for format 0, which the source does not offer.
  kvs::testing::script().add(DragScript({DragStep::move(210, 20), DragStep::drop()}));
  EXPECT_EQ(m_source.DoDragDrop(), DROPEFFECT_NONE);
  EXPECT_THAT(m_target.seen, ElementsAre("enter 10,20", "leave"));
}

TEST_F(DragDropTest, RegistrationIsOnePerWindowAndEndsWithTheWindow) {
  RecordingTarget second(m_format);
  EXPECT_FALSE(second.Register(&m_right));  // the window has a target
  EXPECT_FALSE(m_target.Register(&m_left));  // the target is registered
  EXPECT_TRUE(second.Register(&m_left));
  EXPECT_EQ(kvs::testing::registeredDropTargets(), 2);
  m_left.DestroyWindow();
  EXPECT_EQ(second.GetRegisteredWindow(), nullptr);
  EXPECT_EQ(kvs::testing::registeredDropTargets(), 1);
  m_target.Revoke();
  EXPECT_EQ(kvs::testing::registeredDropTargets(), 0);
}

TEST_F(DragDropTest, ATargetLeftRegisteredFailsTheEndCheck) {
  m_source.Empty();
  EXPECT_THAT(kvs::testing::runEndChecks(), ElementsAre("mfc.droptargets: drop target left registered with AfxWnd"));
  m_target.Revoke();
}

}  // namespace KVS_UNITY_ID
}  // namespace
