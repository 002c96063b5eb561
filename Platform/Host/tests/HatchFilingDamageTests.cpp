// The hatch's and the wipeout's readers walked through every truncation, byte flip and huge value of a
// small filed record: no crash, and a refused read leaves the object as it was.
#include <Host/AcDbHatch.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/DrawingDamage.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "HatchSamples.h"
#include "container/RecordCodec.h"

namespace {
namespace KVS_UNITY_ID {

using Bytes = std::vector<unsigned char>;
using kvs::standin::host::RecordCodec;

Bytes Record(const AcDbObject& object) {
  AcDbMemoryDwgFiler filer;
  EXPECT_EQ(object.dwgOutFields(&filer), Acad::eOk);
  Bytes bytes;
  RecordCodec::Encode(filer, nullptr, bytes);
  return bytes;
}

// Reads every damaged copy of good into a fresh object made by make; answers how many copies reached
// the reader and how many it refused.
std::pair<int, int> Walk(const Bytes& good, const std::function<std::unique_ptr<AcDbObject>()>& make) {
  int reached = 0, refused = 0;
  kvs::testing::host::ForEachDamage(good, [&](const kvs::testing::host::Damage& damage, const Bytes& bytes) {
    if (!RecordCodec::Check(bytes.data(), bytes.size())) return;  // the container refuses it before
    AcDbMemoryDwgFiler filer;
    ASSERT_TRUE(RecordCodec::Decode(bytes.data(), bytes.size(), [](Adesk::UInt64) { return AcDbObjectId(); }, filer));
    std::unique_ptr<AcDbObject> target = make();
    const Bytes before = Record(*target);
    ++reached;
    if (target->dwgInFields(&filer) != Acad::eOk) {
      ++refused;
      EXPECT_EQ(Record(*target), before) << damage.Describe() << " changed the object";
    } else {
      Record(*target);  // what loaded files out again
    }
  });
  return {reached, refused};
}

TEST(HatchFilingDamage, EveryDamagedRecordIsRefusedUnchangedOrReadsWhole) {
  AcDbHatch sample;
  kvs::testing::host::FillSampleHatch(sample);
  const auto [reached, refused] = Walk(Record(sample), [] {
    auto hatch = std::make_unique<AcDbHatch>();
    hatch->appendLoop(0, kvs::testing::host::Points2d({{0, 0}, {1, 0}, {1, 1}}), AcGeDoubleArray());
    return hatch;
  });
  EXPECT_GT(reached, 1000);
  EXPECT_GT(refused, 200) << reached;
}

TEST(HatchFilingDamage, EveryDamagedWipeoutRecordIsRefusedUnchangedOrReadsWhole) {
  AcDbWipeout sample;
  kvs::testing::host::FillSampleWipeout(sample);
  const auto [reached, refused] = Walk(Record(sample), [] { return std::make_unique<AcDbWipeout>(); });
  EXPECT_GT(reached, 100);
  EXPECT_GT(refused, 50) << reached;
}

}  // namespace KVS_UNITY_ID
}  // namespace
