// The planar-sketch sample: found through the object manager, answering both interfaces, journaling the
// setting of its group.
#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/SketchSamples.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestPlanarSketch;

TEST(TestPlanarSketch, AnswersThroughTheObjectManager) {
  TestPlanarSketch* sketch = TestPlanarSketch::registerNew();
  ASSERT_NE(sketch, nullptr);
  sketch->plane = KvGePlane(KvGePoint3d(0, 0, 4), KvGeVector3d::kZAxis);
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->GetObjectByID(sketch->m_ID, &object), S_OK);
  MComQIPtr<IKvPlanarSketch, &IID_IKvPlanarSketch> planar(object);
  MComQIPtr<IKvDbObject, &IID_IKvDbObject> dbObject(object);
  object->Release();
  ASSERT_TRUE(planar);
  ASSERT_TRUE(dbObject);
  EXPECT_FALSE(dbObject->getDocument());

  KvGePlane plane;
  EXPECT_EQ(planar->getPlane(plane), S_OK);
  EXPECT_EQ(plane.pointOnPlane(), KvGePoint3d(0, 0, 4));
  kvsWorkID groupId;
  EXPECT_EQ(planar->getGroupId(groupId), S_OK);
  EXPECT_TRUE(groupId.isNull());
  const kvsWorkID fresh(GUID{0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}});
  EXPECT_EQ(planar->setGroupId(fresh), S_OK);
  EXPECT_EQ(planar->getGroupId(groupId), S_OK);
  EXPECT_EQ(groupId, fresh);
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            std::vector<std::string>{"TestPlanarSketch.setGroupId {12345678-9ABC-DEF0-0102-030405060708}"});
}

}  // namespace KVS_UNITY_ID
}  // namespace
