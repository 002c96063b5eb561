// The multileader's scale.
#include <Host/AcDbEntityClasses.h>
#include <gtest/gtest.h>

#include <limits>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

TEST(MLeaderTest, ScaleNeedsWriteAccessAndAPositiveValue) {
  AcDbDatabase database(true, true);
  auto* leader = new AcDbMLeader;
  EXPECT_DOUBLE_EQ(leader->scale(), 1.0);
  const AcDbObjectId id = kvs::testing::host::AddClosed(&database, leader);
  AcDbObject* object = nullptr;
  ASSERT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
  // The value is valid, so the read-only open alone is the reason for the refusal.
  EXPECT_EQ(AcDbMLeader::cast(object)->setScale(2.0), Acad::eNotOpenForWrite);
  // From here on write access is given, and only the value decides. NaN is listed because it is
  // neither positive nor caught by a "zero or less" test.
  ASSERT_EQ(object->upgradeOpen(), Acad::eOk);
  for (const double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(AcDbMLeader::cast(object)->setScale(bad), Acad::eInvalidInput);
  EXPECT_EQ(AcDbMLeader::cast(object)->setScale(2.5), Acad::eOk);
  // The new scale is read through the same open object.
  EXPECT_DOUBLE_EQ(AcDbMLeader::cast(object)->scale(), 2.5);
  object->close();
}

}  // namespace KVS_UNITY_ID
}  // namespace
