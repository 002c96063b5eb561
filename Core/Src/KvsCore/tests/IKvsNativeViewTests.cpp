// The native view interface: its default bodies, its query chain and lifetime, and the library's
// pixel size that the second pixel-size slot reaches.
#include <KT/Testing/KtTesting.h>
#include <KvGe/kvsBoundBlock.h>
#include <gtest/gtest.h>
#include <ikavrix.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MonitorWindow.h"
#include "SlotTable.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::core::Filled;
using kvs::testing::core::Flag;
using kvs::testing::core::HeldRef;
using kvs::testing::core::Hr;
using kvs::testing::core::MonitorWindow;
using kvs::testing::core::Point;
using kvs::testing::core::Ptr;
using kvs::testing::core::Real;
using kvs::testing::core::RunSlotTable;
using kvs::testing::core::SlotRow;

// A view that overrides nothing; it is allocated and freed by the interface's own operators.
class PlainView : public IKvsNativeView {};

// A view whose world-to-device matrix is given by the test (slot 2 only).
class MatrixView final : public IKvsNativeView {
 public:
  // Both values are copied, so a view does not depend on the test's case table staying unchanged.
  MatrixView(const KvGeMatrix3d& matrix, HRESULT answer) : m_matrix(matrix), m_answer(answer) {}
  HRESULT getWorldToDC(KvGeMatrix3d& matrix) override {
    // The matrix is written even when the answer is a failure, so a caller that ignored the
    // HRESULT would get a usable matrix and a different pixel size.
    matrix = m_matrix;
    return m_answer;
  }

 private:
  KvGeMatrix3d m_matrix;
  HRESULT m_answer;
};

// The monitor line of a logged default.
#define LINE(method) "Method IKvsNativeView::" method " is not implemented"

// Each row holds a slot number, a call whose result and outputs are turned into text, the text
// expected back, and the monitor line the call should leave.
TEST(IKvsNativeView, DefaultBodiesAnswerAsTheirTableSays) {
  HeldRef<PlainView> view;
  const std::string e_notimpl = Hr(E_NOTIMPL);
  const KvGePoint3d somewhere(3.0, -4.0, 5.0);
  const std::vector<SlotRow> rows = {
      {0,
       [&] {
         // Starts away from zero, so the expected "0,0" shows that the failing default clears the
         // output.
         POINT device{17, -23};
         const HRESULT hr = view->tfmW2DC(somewhere, device);
         return Hr(hr) + " " + std::to_string(device.x) + "," + std::to_string(device.y);
       },
       e_notimpl + " 0,0", LINE("tfmW2DC")},
      {1,
       [&] {
         KvGePoint3d world(1.0, 2.0, 3.0);
         const HRESULT hr = view->tfmDC2W(POINT{40, 50}, world);
         return Hr(hr) + " " + Point(world);
       },
       e_notimpl + " 0,0,0", LINE("tfmDC2W")},
      {2,
       [&] {
         // The expected "true" means the failing call leaves an identity matrix in the output.
         KvGeMatrix3d m = Filled();
         const HRESULT hr = view->getWorldToDC(m);
         return Hr(hr) + " " + Flag(m.isIdentity());
       },
       e_notimpl + " true", LINE("getWorldToDC")},
      {3,
       [&] {
         KvGeMatrix3d m = Filled();
         const HRESULT hr = view->getDCToWorld(m);
         return Hr(hr) + " " + Flag(m.isIdentity());
       },
       e_notimpl + " true", LINE("getDCToWorld")},
      {4,
       [&] {
         // Unlike the point and matrix outputs above, these are expected to keep their values:
         // 1,1,1, true and 6.5 come back as they went in. The target and up vector are not part of
         // the text.
         KvGePoint3d position(1.0, 1.0, 1.0), target(2.0, 2.0, 2.0);
         KvGeVector3d up(0.0, 0.0, 3.0);
         bool perspective = true;
         double unitWidth = 6.5;
         const HRESULT hr = view->getCamera(position, target, up, perspective, unitWidth);
         return Hr(hr) + " " + Point(position) + " " + Flag(perspective) + " " + Real(unitWidth);
       },
       e_notimpl + " 1,1,1 true 6.5", LINE("getCamera")},
      {5,
       [&] { return Hr(view->setCamera(somewhere, KvGePoint3d(), KvGeVector3d(0.0, 1.0, 0.0), false, 2.0)); },
       e_notimpl, LINE("setCamera")},
      // 6 and 7 lead to the library's pixel size, which asks slot 2: its default logs and fails.
      {6, [&] { return Real(view->getPixelSize(somewhere)); }, "1", LINE("getWorldToDC")},
      {7, [&] { return Real(view->getApertureSize(somewhere)); }, "1", LINE("getWorldToDC")},
      {8, [&] { return Hr(view->makeObjectVisible(kvsWorkID(), 1.0)); }, e_notimpl,
       LINE("makeObjectVisible")},
      {9,
       [&] {
         KvsArray<kvsWorkID> ids;
         ids.Add(kvsWorkID());
         return Hr(view->makeObjectsVisible(ids, 0.75));
       },
       e_notimpl, LINE("makeObjectsVisible")},
      {10,
       [&] {
         const kvsBoundBlock bound;
         return Hr(view->makeBoundVisible(bound, 0.75));
       },
       e_notimpl, LINE("makeBoundVisible")},
      {11, [&] { return Hr(view->zoom(2.0)); }, e_notimpl, LINE("zoom")},
      {12, [&] { return Flag(view->isPerspective()); }, "false", LINE("isPerspective")},
      {13, [&] { return Hr(view->update()); }, e_notimpl, LINE("update")},
      {14, [&] { return Ptr(view->getViewHWND()); }, "null", LINE("getViewHWND")},
      {15, [&] { return std::to_string(view->getBlackWhiteColor()); }, "0", LINE("getBlackWhiteColor")},
      {16,
       [&] {
         // A null id is expected to carry index -1, not 0.
         const kvsWorkID id = view->getDocID();
         return Flag(id.isNull()) + " " + std::to_string(id.index);
       },
       "true -1", LINE("getDocID")},
      {17, [&] { return std::to_string(view->getViewRenderMode()); }, "2", LINE("getViewRenderMode")},
      {18, [&] { return Hr(view->setViewRenderMode(4)); }, e_notimpl, LINE("setViewRenderMode")},
  };
  // The lambdas capture view and somewhere by reference, so the rows must run while both are
  // alive.
  RunSlotTable(rows);
}

TEST(IKvsNativeView, AnswersItsOwnIdThenPassesQueriesToIKvObject) {
  HeldRef<PlainView> view;
  // The expected pointers come from the compiler's own conversions, because a base part may lie at
  // another address than the whole object.
  IKvsNativeView* const part = view.get();
  IKvObject* const shared = view.get();
  IUnknown* const unknown = view.get();
  // Each row gives a label, the id asked for and the pointer expected back; nullptr stands for an
  // interface the view must refuse.
  kvs::testing::core::RunQueryTable(view.get(), {
      {"own id", IID_IKvsNativeView, part},
      {"IKvObject", IID_IKvObject, shared},
      {"IUnknown", IID_IUnknown, unknown},
      {"an interface the view does not have", IID_IKvDocument, nullptr},
      {"the low-level gate, a sibling interface", IID_IKvLowLevelGate, nullptr},
  });

  // Asked through the IKvObject pointer, so the answer has to come from the override and not from
  // the static type.
  EXPECT_EQ(*shared->getTypeID(), IID_IKvsNativeView);
  EXPECT_EQ(view->GetInterfaceCount(), 0) << "the view registers no interface entry";
}

TEST(IKvsNativeView, LastReleaseFreesTheViewThroughThePlatformAllocator) {
  // Counts only blocks of this size, and the test compares with the count taken at the start,
  // because other live blocks may have the same size.
  auto viewBlocks = [] { return kvs::testing::core::CountObjectBlocks(sizeof(PlainView)); };
  const auto before = viewBlocks();
  // A raw pointer instead of HeldRef, so that the test controls each reference itself.
  IKvsNativeView* view = new PlainView;
  view->AddRef();
  EXPECT_EQ(viewBlocks(), before + 1);
  view->AddRef();
  view->Release();
  EXPECT_EQ(viewBlocks(), before + 1);
  // The second Release matches the second of two AddRef calls and frees the view; the pointer must
  // not be used after it.
  view->Release();
  EXPECT_EQ(viewBlocks(), before);
}

// The library's pixel size: one device pixel along x, taken back to the world at the given point.
TEST(IKvsNativeView, SecondPixelSizeFormReachesTheLibrarysPixelSize) {
  // Lives across all cases, so the check after the loop covers each of them.
  MonitorWindow monitor;
  // Gives device x = 2x + 100 and y = -2y + 40. The point (-5, 8) lands on (90, 24); one pixel
  // right, (91, 24), is world (-4.5, 8), a step of 0.5.
  KvGeMatrix3d mirrored = KvGeMatrix3d::scaling(2.0);
  mirrored(1, 1) = -2.0;  // device y runs down
  mirrored(0, 3) = 100.0;
  mirrored(1, 3) = 40.0;
  KvGeMatrix3d projective;  // w = z + 1: the pixel grows with z
  // At z 1, w is 2, so (1, 1, 1) lands on (0.5, 0.5, 0.5). One pixel right, (1.5, 0.5, 0.5), goes
  // back to (3, 1, 1), a step of 2.
  projective(3, 2) = 1.0;
  // Has no inverse, so there is no way back to the world and the expected size is the fallback 1.
  KvGeMatrix3d singular = KvGeMatrix3d::scaling(0.0);
  // In the E_FAIL case the matrix alone would give 0.25; the expected 1 shows that the HRESULT
  // decides.
  struct Case {
    const char* name;
    KvGeMatrix3d matrix;
    HRESULT answer;
    KvGePoint3d at;
    double expected;
  } cases[] = {
      {"four pixels per unit", KvGeMatrix3d::scaling(4.0), S_OK, KvGePoint3d(9.0, -3.0, 0.0), 0.25},
      {"mirrored, scaled and moved", mirrored, S_OK, KvGePoint3d(-5.0, 8.0, 0.0), 0.5},
      {"projective, at z 0", projective, S_OK, KvGePoint3d(1.0, 1.0, 0.0), 1.0},
      {"projective, at z 1", projective, S_OK, KvGePoint3d(1.0, 1.0, 1.0), 2.0},
      {"the view gives no matrix", KvGeMatrix3d::scaling(4.0), E_FAIL, KvGePoint3d(), 1.0},
      {"a singular matrix", singular, S_OK, KvGePoint3d(), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeldRef<MatrixView> view(c.matrix, c.answer);
    // Both forms must agree on the same point; the tolerance leaves room for rounding in the
    // matrix inverse.
    EXPECT_NEAR(view->getPixelSize(c.at), c.expected, 1e-12);
    EXPECT_NEAR(view->getApertureSize(c.at), c.expected, 1e-12);
  }
  EXPECT_TRUE(monitor.records().empty()) << "a view that gives its matrix sends no line";
}

}  // namespace KVS_UNITY_ID
}  // namespace

// The next file of a compile batch may define its own.
#undef LINE
