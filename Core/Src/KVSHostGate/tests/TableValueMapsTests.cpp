// Tests of the values that cross between platform tables and host tables.
#include "Tables/TableValueMaps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using namespace kvs::gate::tables;

TEST(TableValueMaps, AlignmentsMapBothWaysAndUnknownValuesGoToTheTopLeft) {
  const std::vector<std::pair<std::int32_t, int>> rows = {{0, 1}, {1, 2}, {2, 3}, {4, 4}, {5, 5},
                                                          {6, 6}, {8, 7}, {9, 8}, {10, 9}};
  for (const auto& [platform, host] : rows) {
    EXPECT_EQ(AlignmentToHost(platform), host) << platform;
    EXPECT_EQ(AlignmentFromHost(host), platform) << host;
  }
  for (std::int32_t other : {3, 7, 11, -1, 100}) EXPECT_EQ(AlignmentToHost(other), AcDb::kTopLeft) << other;
  for (int other : {0, 10, -1}) EXPECT_EQ(AlignmentFromHost(other), 0) << other;
}

TEST(TableValueMaps, EdgeMasksMapBothWaysWithTheirOwnValueOutsideTheFour) {
  const std::vector<std::pair<int, int>> rows = {{1, 8}, {2, 1}, {4, 2}, {8, 4}};
  for (const auto& [platform, host] : rows) {
    EXPECT_EQ(EdgeMaskToHost(platform), host) << platform;
    EXPECT_EQ(EdgeMaskFromHost(host), platform) << host;
  }
  for (int other : {0, 3, 15, 16}) {
    EXPECT_EQ(EdgeMaskToHost(other), 0) << other;
    EXPECT_EQ(EdgeMaskFromHost(other), 8) << other;
  }
}

TEST(TableValueMaps, DefaultColourAndLineweightStandForTheTextSettingsAndReadBackAsDefaults) {
  AcCmColor red;
  red.setColorIndex(1);
  // The default word takes the text-format object's colour; another word converts as itself.
  EXPECT_EQ(ColorToHost(kDefaultColor, CEntCvt::ColorFromIndex(1)), red);
  EXPECT_EQ(ColorToHost(CEntCvt::ColorFromIndex(1), CEntCvt::ColorFromIndex(3)), red);
  AcCmColor byBlock;
  byBlock.setColorMethod(AcCmEntityColor::kByBlock);
  EXPECT_EQ(ColorFromHost(byBlock), 0xFC000000u);
  EXPECT_EQ(ColorFromHost(red), CEntCvt::ColorFromIndex(1));

  EXPECT_EQ(LineWeightToHost(-4, 35), AcDb::kLnWt035);
  EXPECT_EQ(LineWeightToHost(50, 35), AcDb::kLnWt050);
  EXPECT_EQ(LineWeightFromHost(AcDb::kLnWtByBlock), -4);
  EXPECT_EQ(LineWeightFromHost(AcDb::kLnWt025), 25);
  EXPECT_EQ(kNoFill, 0xFEFFFFu);
}

}  // namespace KVS_UNITY_ID
}  // namespace
