// Arrays of ids, full sub-entity paths, and the 3D solid's class and typed open.
#include "HostTestObjects.h"

#include <Host/AcDb3dSolid.h>
#include <Host/AcDbSubent.h>
#include <Host/AcRx.h>
#include <Windows/Testing/Testing.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::host::AddClosed;
using kvs::testing::host::PlainEntity;

// Distinct ids of resident objects, for the array tests.
class HostSubent : public testing::Test {
 public:
  // Builds a new database for each test, with twenty entities that are added and closed at once,
  // so their ids are distinct and not null.
  void SetUp() override {
    m_db = new AcDbDatabase(true, true);
    for (AcDbObjectId& id : m_ids) id = AddClosed(m_db, new PlainEntity);
  }
  void TearDown() override { delete m_db; }

  AcDbDatabase* m_db = nullptr;
  // Twenty ids are enough to pass the growth steps at 9 and 17 elements.
  AcDbObjectId m_ids[20];
};

TEST_F(HostSubent, IdArrayGrowsFromNothingAndKeepsOrder) {
  // Starts with no storage and a grow length of 8.
  AcDbObjectIdArray ids(0, 8);
  EXPECT_EQ(ids.physicalLength(), 0);
  EXPECT_TRUE(ids.isEmpty());
  // Storage grows by the larger of the grow length and the current length. The ninth element takes
  // it from 8 to 16; the seventeenth adds 16, not 8, and gives 32.
  const struct {
    int appended;
    int physical;
  } steps[] = {{1, 8}, {8, 8}, {9, 16}, {17, 32}, {20, 32}};
  int appended = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.appended);
    // The counter runs on between the steps, so step.appended is a total; append returns the index
    // of the new element.
    for (; appended < step.appended; ++appended) EXPECT_EQ(ids.append(m_ids[appended]), appended);
    EXPECT_EQ(ids.length(), step.appended);
    EXPECT_EQ(ids.physicalLength(), step.physical) << "the grow length, then the length";
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(ids[i], m_ids[i]);

  int index = -1;
  EXPECT_TRUE(ids.find(m_ids[5], index));
  EXPECT_EQ(index, 5);
  EXPECT_FALSE(ids.find(m_ids[5], index, 6)) << "searched from 6 on";
  EXPECT_FALSE(ids.contains(AcDbObjectId()));
  EXPECT_TRUE(ids.remove(m_ids[5]));
  EXPECT_FALSE(ids.contains(m_ids[5]));
  EXPECT_EQ(ids.length(), 19);
  EXPECT_EQ(ids[5], m_ids[6]) << "the others keep their order";
  EXPECT_EQ(ids.last(), m_ids[19]);

  const AcDbObjectIdArray copy = ids;
  EXPECT_EQ(copy, ids);
  ids.setPhysicalLength(3);
  EXPECT_EQ(ids.length(), 3) << "a physical length below the length cuts the array";
  EXPECT_NE(copy, ids);
  EXPECT_EQ(copy.length(), 19) << "the copy is its own";
  // Goes from 3 elements to 5, beyond the physical length just set, so the storage has to grow as
  // well.
  ids.setLogicalLength(5);
  EXPECT_TRUE(ids[4].isNull()) << "new elements are null";
}

TEST_F(HostSubent, IdArrayIndexOutsideIsMisuse) {
  AcDbObjectIdArray ids;
  // With one element, index 1 is the first one outside.
  ids.append(m_ids[0]);
  EXPECT_THROW(ids.at(1), kvs::testing::StandInMisuse);
  EXPECT_THROW(ids.removeAt(-1), kvs::testing::StandInMisuse);
  // Both misuses were provoked on purpose and are acknowledged before the test ends.
  kvs::testing::acknowledgeMisuse();
}

TEST_F(HostSubent, FullPathHoldsIdsAndSubentId) {
  const AcDbFullSubentPath path(m_ids[1], AcDb::kEdgeSubentType, 4);
  ASSERT_EQ(path.objectIds().length(), 1);
  EXPECT_EQ(path.objectIds()[0], m_ids[1]);
  EXPECT_EQ(path.subentId(), AcDbSubentId(AcDb::kEdgeSubentType, 4));
  const AcDbFullSubentPath empty(AcDb::kFaceSubentType, 2);
  EXPECT_TRUE(empty.objectIds().isEmpty());
  EXPECT_EQ(empty.subentId().type(), AcDb::kFaceSubentType);
  // Only the index differs, 5 against 4, and that is enough to make the paths unequal.
  EXPECT_NE(path, AcDbFullSubentPath(m_ids[1], AcDb::kEdgeSubentType, 5));
  EXPECT_EQ(AcDbSubentId().type(), AcDb::kNullSubentType);
}

TEST_F(HostSubent, SolidIsAnEntityClassWithATypedOpen) {
  AcRxClass* solidClass = AcDb3dSolid::desc();
  ASSERT_NE(solidClass, nullptr);
  EXPECT_EQ(std::u16string(solidClass->name()), u"AcDb3dSolid");
  EXPECT_EQ(std::u16string(solidClass->dxfName()), u"3DSOLID");
  // create gives a new object that belongs to the caller.
  std::unique_ptr<AcRxObject> made(solidClass->create());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->isKindOf(AcDbEntity::desc()));
  EXPECT_NE(AcDb3dSolid::cast(made.get()), nullptr);

  const AcDbObjectId solidId = AddClosed(m_db, new AcDb3dSolid);
  AcDb3dSolid* solid = nullptr;
  ASSERT_EQ(acdbOpenObject(solid, solidId, AcDb::kForRead), Acad::eOk);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->objectId(), solidId);
  EXPECT_EQ(solid->close(), Acad::eOk);

  // solid still holds the pointer closed above, so the null check below proves that a failed open
  // resets it.
  EXPECT_EQ(acdbOpenObject(solid, m_ids[0], AcDb::kForRead), Acad::eNotThatKindOfClass);
  EXPECT_EQ(solid, nullptr) << "another entity: nothing open (the end check)";
  EXPECT_EQ(acdbOpenObject(solid, AcDbObjectId(), AcDb::kForRead), Acad::eNullObjectId);
}

}  // namespace KVS_UNITY_ID
}  // namespace
