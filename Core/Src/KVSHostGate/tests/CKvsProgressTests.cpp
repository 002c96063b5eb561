// Tests of the progress indicator on the fake clock: the meter's delay, its position, the caption, stop
// and destruction, and the creation function's rule for nested indicators.
#include "IGate/CKvsProgress.h"

#include <Windows/Testing/Clock.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using Lines = std::vector<std::string>;

// What the status bar was told since the last call.
Lines TakeUi() {
  Lines lines = kvs::testing::journal("host.ui").lines();
  kvs::testing::journal("host.ui").clear();
  return lines;
}

void Advance(std::uint32_t ms) { kvs::testing::clock().advance(ms); }

TEST(CKvsProgress, MeterGoesUpOnceAfterTheDelayAndItsPositionIsClamped) {
  auto* progress = new CKvsProgress;
  EXPECT_EQ(progress->SetCaption(u"Saving"), S_OK);
  EXPECT_TRUE(progress->SetPos(1));  // the first change starts the delay
  Advance(500);
  EXPECT_TRUE(progress->SetPos(2));  // 500 ms are not more than 500
  Advance(1);
  progress->SetPos(2.5);  // same percentage: the delay is not looked at
  EXPECT_EQ(TakeUi(), Lines{});

  progress->SetPos(3);
  progress->SetPos(3.9);  // same percentage
  progress->SetPos(150);
  progress->SetPos(-20);
  EXPECT_TRUE(progress->Step(30));  // from -20
  progress->SetRange(10, 20);       // the position moves to the start of the range
  progress->Step(5);
  EXPECT_EQ(TakeUi(), (Lines{"progressMeter 0 100 Saving", "progressMeterPos 3", "progressMeterPos 100",
                             "progressMeterPos 0", "progressMeterPos 10", "progressMeterPos 50"}));

  progress->Release();
  EXPECT_EQ(TakeUi(), Lines{"restoreStatusBar"});
}

TEST(CKvsProgress, AnOperationDoneWithinTheDelayNeverPutsUpAMeter) {
  auto* progress = new CKvsProgress;
  progress->SetPos(10);
  Advance(400);
  progress->SetPos(100);
  Advance(5000);
  progress->SetPos(100);
  EXPECT_EQ(TakeUi(), Lines{});
  progress->Release();
  EXPECT_EQ(TakeUi(), Lines{"restoreStatusBar"});
}

TEST(CKvsProgress, EmptyReversedAndFarRangesGiveAPercentageInRange) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double low, high, first, position;
    const char* meterPos;  // null: the percentage did not change
  } rows[] = {
      {0, 10, 1, 5, "progressMeterPos 50"},
      {100, 0, 90, 25, "progressMeterPos 75"},
      {10, 20, 11, 25, "progressMeterPos 100"},
      {10, 20, 11, -1e300, "progressMeterPos 0"},
      {5, 5, 4, 6, "progressMeterPos 100"},  // high = low: +infinity
      {5, 5, 6, 4, "progressMeterPos 0"},    // -infinity
      {5, 5, 6, 5, "progressMeterPos 0"},    // 0 / 0
      {0, 1e-300, -1, 1, "progressMeterPos 100"},
      {0, 1e-300, 1, 2, nullptr},  // both saturate to the same percentage
      {0, 100, 7, kNaN, "progressMeterPos 0"},
      {kNaN, 100, 7, 8, nullptr},  // every percentage is 0
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.low) + ".." + std::to_string(row.high) + " at " + std::to_string(row.position));
    auto* progress = new CKvsProgress;
    progress->SetRange(row.low, row.high);
    progress->SetPos(row.first);
    Advance(501);
    progress->SetPos(row.position);
    progress->Release();
    const Lines expected = row.meterPos ? Lines{"progressMeter 0 100", row.meterPos, "restoreStatusBar"}
                                        : Lines{"restoreStatusBar"};
    EXPECT_EQ(TakeUi(), expected);
  }
}

TEST(CKvsProgress, CaptionChangeAndStopWhileTheMeterIsUp) {
  auto* progress = new CKvsProgress;
  progress->SetCaption(u"Reading");
  progress->SetPos(10);
  Advance(501);
  progress->SetPos(40);
  TakeUi();

  EXPECT_EQ(progress->SetCaption(u"Reading"), S_OK);  // unchanged: nothing
  EXPECT_EQ(TakeUi(), Lines{});
  EXPECT_EQ(progress->SetCaption(u"Writing"), S_OK);
  EXPECT_EQ(TakeUi(), (Lines{"restoreStatusBar", "progressMeter 0 100 Writing", "progressMeterPos 40"}));
  progress->SetPos(250);  // the last percentage stays 250, the meter is clamped
  EXPECT_EQ(progress->SetCaption(nullptr), S_OK);
  EXPECT_EQ(TakeUi(), (Lines{"progressMeterPos 100", "restoreStatusBar", "progressMeter 0 100",
                             "progressMeterPos 100"}));

  progress->Stop();
  progress->SetCaption(u"Idle");  // the meter is down: only remembered
  EXPECT_EQ(TakeUi(), Lines{"restoreStatusBar"});
  progress->SetPos(60);  // a new change after the delay puts it up again
  EXPECT_EQ(TakeUi(), (Lines{"progressMeter 0 100 Idle", "progressMeterPos 60"}));
  progress->Release();
  EXPECT_EQ(TakeUi(), Lines{"restoreStatusBar"});
}

TEST(CKvsProgress, OnlyTheOnlyLiveObjectMadeByTheCreationFunctionShows) {
  const std::int32_t live = CKvsProgress::LiveCount();
  IKvsProgress* outer = KvCreateProgress();
  ASSERT_NE(outer, nullptr);
  EXPECT_TRUE(static_cast<CKvsProgress*>(outer)->Shows());
  IKvsProgress* inner = KvCreateProgress();
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(static_cast<CKvsProgress*>(inner)->Shows());
  EXPECT_EQ(CKvsProgress::LiveCount(), live + 2);

  // The nested one runs through everything without a word to the status bar.
  inner->SetCaption(u"Inner");
  inner->SetPos(1);
  Advance(501);
  inner->SetPos(50);
  inner->SetCaption(u"Inner 2");
  inner->Stop();
  inner->Release();
  EXPECT_EQ(TakeUi(), Lines{});
  EXPECT_EQ(CKvsProgress::LiveCount(), live + 1);

  outer->SetPos(5);
  Advance(501);
  outer->SetPos(6);
  outer->Release();
  EXPECT_EQ(TakeUi(), (Lines{"progressMeter 0 100", "progressMeterPos 6", "restoreStatusBar"}));
  EXPECT_EQ(CKvsProgress::LiveCount(), live);

  IKvsProgress* next = KvCreateProgress();  // alone again
  EXPECT_TRUE(static_cast<CKvsProgress*>(next)->Shows());
  next->Release();
}

TEST(CKvsProgress, CreationFunctionAnswersNullWhenMemoryRunsOut) {
  const std::int32_t live = CKvsProgress::LiveCount();
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(KvCreateProgress(), nullptr);
  EXPECT_EQ(CKvsProgress::LiveCount(), live);
}

}  // namespace KVS_UNITY_ID
}  // namespace
