// The hatch's and the wipeout's readers walked through every truncation, byte flip and huge value of a
// small filed record: no crash, and a refused read leaves the object as it was.
#include <Host/AcDbHatch.h>
#include <Host/AcDbWipeout.h>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "EntityRecordDamage.h"
#include "HatchSamples.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::WalkDamagedRecord;

TEST(HatchFilingDamage, EveryDamagedRecordIsRefusedUnchangedOrReadsWhole) {
  AcDbHatch sample;
  kvs::testing::host::FillSampleHatch(sample);
  const auto [reached, refused] = WalkDamagedRecord(nullptr, sample, [] {
    auto hatch = std::make_unique<AcDbHatch>();
    hatch->appendLoop(0, kvs::testing::host::Points2d({{0, 0}, {1, 0}, {1, 1}}), AcGeDoubleArray());
    return std::unique_ptr<AcDbObject>(std::move(hatch));
  });
  EXPECT_GT(reached, 1000u);
  EXPECT_GT(refused, 200u) << reached;
}

TEST(HatchFilingDamage, EveryDamagedWipeoutRecordIsRefusedUnchangedOrReadsWhole) {
  AcDbWipeout sample;
  kvs::testing::host::FillSampleWipeout(sample);
  const auto [reached, refused] = WalkDamagedRecord(nullptr, sample);
  EXPECT_GT(reached, 100u);
  EXPECT_GT(refused, 50u) << reached;
}

}  // namespace KVS_UNITY_ID
}  // namespace
