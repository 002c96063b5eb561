// The painters' geometry per window: what a test set for a window, appended to the caller's list.
#include <KvTyp/Testing/KvTypPainterTesting.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {
namespace KVS_UNITY_ID {

TEST(KvTypPainter, EachWindowAnswersItsOwnScriptedList) {
  // The handles are only keys for the lists, and no window stands behind them.
  HWND first = reinterpret_cast<HWND>(0x10);
  HWND second = reinterpret_cast<HWND>(0x20);
  kvsGeomEntArray two;
  two.Add(KvsEntityGeometry(KvGePoint3d(1, 2, 3)));
  two.Add(KvsEntityGeometry(KvGePoint3d(4, 5, 6)));
  kvs::testing::kvtyp::setEntitiesToDraw(first, two);

  kvsGeomEntArray list;
  list.Add(KvsEntityGeometry(KvGePoint3d(0, 0, 0)));  // the caller's items stay first
  EXPECT_EQ(IKvPainter::getEntitiesToDraw(first, list), S_OK);
  // One item of the caller's own plus the two set for the window.
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_TRUE(list[1] == two[0]);
  EXPECT_TRUE(list[2] == two[1]);

  kvsGeomEntArray none;
  // A window without a list is no error, and neither is a null window: both answer S_OK and append
  // nothing.
  EXPECT_EQ(IKvPainter::getEntitiesToDraw(second, none), S_OK);
  EXPECT_EQ(IKvPainter::getEntitiesToDraw(nullptr, none), S_OK);
  EXPECT_EQ(none.GetSize(), 0);
  kvs::testing::kvtyp::setEntitiesToDraw(first, kvsGeomEntArray());  // an empty list removes it
  EXPECT_EQ(IKvPainter::getEntitiesToDraw(first, none), S_OK);
  EXPECT_EQ(none.GetSize(), 0);
  // The number in each line is how many items were appended, not the size of the caller's list:
  // the first call shows 2 although the list ended with 3.
  EXPECT_THAT(kvs::testing::journal("kvtyp.painter").lines(),
              testing::ElementsAre("getEntitiesToDraw ptr 2", "getEntitiesToDraw ptr 0", "getEntitiesToDraw null 0",
                                   "getEntitiesToDraw ptr 0"));
}

TEST(KvTypPainter, TheResetForgetsEveryWindowsList) {
  HWND window = reinterpret_cast<HWND>(0x10);
  kvsGeomEntArray one;
  one.Add(KvsEntityGeometry(KvGePoint3d(1, 2, 3)));
  kvs::testing::kvtyp::setEntitiesToDraw(window, one);
  // The list was set before the reset, so the empty answer afterwards shows that the painter's
  // lists are cleared along with the other test state.
  kvs::testing::resetAll();
  kvsGeomEntArray list;
  EXPECT_EQ(IKvPainter::getEntitiesToDraw(window, list), S_OK);
  EXPECT_EQ(list.GetSize(), 0);
}

// Manual draw nests per window; the end check names a window left inside, and an exit without an
// enter is misuse.
TEST(KvTypPainter, ManualDrawIsBalancedPerWindow) {
  HWND first = reinterpret_cast<HWND>(0x10);
  HWND second = reinterpret_cast<HWND>(0x20);
  EXPECT_EQ(IKvPainter::enterManualDraw(first), S_OK);
  EXPECT_EQ(IKvPainter::enterManualDraw(first), S_OK);
  EXPECT_EQ(IKvPainter::enterManualDraw(second), S_OK);
  // The two enters on first count up to 2, and the enter on second does not add to them.
  EXPECT_EQ(kvs::testing::kvtyp::manualDrawDepth(first), 2);
  EXPECT_EQ(IKvPainter::exitManualDraw(second), S_OK);
  EXPECT_EQ(IKvPainter::exitManualDraw(first), S_OK);
  // second is back at zero and no longer listed. first was entered twice and left once, so one
  // entry remains, with its depth of 1 in parentheses.
  ASSERT_EQ(kvs::testing::kvtyp::manualDrawLeftovers().size(), 1u);
  EXPECT_THAT(kvs::testing::kvtyp::manualDrawLeftovers()[0], testing::HasSubstr("(1)"));
  EXPECT_EQ(IKvPainter::exitManualDraw(first), S_OK);
  EXPECT_TRUE(kvs::testing::kvtyp::manualDrawLeftovers().empty());
  // Each line ends with the window's depth after the call: first goes 1, 2, 1, 0 and second goes
  // 1, 0.
  EXPECT_THAT(kvs::testing::journal("kvtyp.painter").lines(),
              testing::ElementsAre("enterManualDraw ptr 1", "enterManualDraw ptr 2", "enterManualDraw ptr 1",
                                   "exitManualDraw ptr 0", "exitManualDraw ptr 1", "exitManualDraw ptr 0"));
  // second is already at depth 0, so this exit throws instead of returning an error code.
  EXPECT_ANY_THROW(IKvPainter::exitManualDraw(second));
  // The misuse was provoked on purpose and is acknowledged here, so that it does not count against
  // the test.
  kvs::testing::acknowledgeMisuse();
}

}  // namespace KVS_UNITY_ID
}  // namespace
