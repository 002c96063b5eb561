// The sample registry: TestShape made through KvTyp's object manager under each of its class ids.
#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Script.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvs::testing::TestDbEntity;

TEST(Samples, TestShapeComesFromTheEntityFactoryWithItsSinkLinked) {
  kvs::testing::registerSamples();
  ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, kvs::testing::createTestDbEntity, nullptr, -1,
                                            0, 0),
            S_OK);
  const std::vector<CLSID>& ids = kvs::testing::sampleRegistry().front().classIds;
  ASSERT_EQ(ids.size(), 3u);
  for (const CLSID& classId : ids) {
    IKvObject* object = nullptr;
    ASSERT_EQ(gpKvObjManager->CreateObject(classId, &object), S_OK);
    void* part = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IKvDbEntity, &part), S_OK);
    auto* entity = dynamic_cast<TestDbEntity*>(static_cast<IKvDbEntity*>(part));
    ASSERT_NE(entity, nullptr);
    EXPECT_FALSE(entity->getWorkID().isNull());
    auto* shape = dynamic_cast<kvs::testing::TestShape*>(entity->m_pSink.p);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->m_owner, static_cast<IKvDbObject*>(entity));

    // Pure slots answer E_NOTIMPL unless told otherwise; the value slots answer the fields.
    EXPECT_EQ(entity->erase(), E_NOTIMPL);
    entity->answers.results["erase"] = S_OK;
    entity->answers.layer = KvsStringW(u"Walls");
    EXPECT_EQ(entity->erase(), S_OK);
    EXPECT_EQ(entity->getLayer(), KvsStringW(u"Walls"));
    EXPECT_EQ(entity->calls, (std::vector<std::string>{"erase", "erase"}));
    entity->Release();
    object->Release();
  }
  EXPECT_EQ(TestDbEntity::liveCount(), 0);
}

// Entity slot 21 answers the box a test sets; a scripted result still decides, and without a box the
// slot keeps its plain answer.
TEST(Samples, TheDatabaseEntityAnswersASettableBoundBlock) {
  auto* made = new TestDbEntity;
  made->AddRef();
  TestDbEntity& entity = *made;
  const kvsBoundBlock untouched(KvGePoint3d(-1, -1, -1), KvGePoint3d(-1, -1, -1));
  kvsBoundBlock box = untouched;
  EXPECT_EQ(entity.getBoundingBox(box), E_NOTIMPL);
  entity.answers.boundingBox = kvsBoundBlock(KvGePoint3d(4, 5, 0), KvGePoint3d(1, 2, 3));
  ASSERT_EQ(entity.getBoundingBox(box), S_OK);
  KvGePoint3d low, high;
  box.getMinMaxPoints(low, high);
  EXPECT_EQ(low, KvGePoint3d(1, 2, 0));
  EXPECT_EQ(high, KvGePoint3d(4, 5, 3));
  entity.answers.results["getBoundingBox"] = E_FAIL;
  box = untouched;
  EXPECT_EQ(entity.getBoundingBox(box), E_FAIL);
  box.getMinMaxPoints(low, high);
  EXPECT_EQ(low, KvGePoint3d(-1, -1, -1));  // no box with a failure
  EXPECT_EQ(entity.calls, (std::vector<std::string>{"getBoundingBox", "getBoundingBox", "getBoundingBox"}));
  made->Release();
}

// The drawing format comes from its own factory; its entity part keeps the box and answers the box's
// lower corner as its base point, its edit answers from the script, and every call is journaled.
TEST(Samples, TestFormatIsItsOwnEntity) {
  kvs::testing::registerSamples();
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestFormat, &object), S_OK);
  void* part = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IKvEntity, &part), S_OK);
  auto* entity = static_cast<IKvEntity*>(part);
  void* secondary = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IKvDbObject, &secondary), S_OK);
  auto* dbObject = static_cast<IKvDbObject*>(secondary);
  EXPECT_FALSE(object->getWorkID().isNull());

  KvGePoint3d base(9, 9, 9);
  EXPECT_EQ(entity->getBasePoint(base), S_OK);
  EXPECT_EQ(base, KvGePoint3d()) << "no box yet";
  EXPECT_EQ(entity->setBox(kvsBoundBlock(KvGePoint3d(4, 5, 3), KvGePoint3d(-1, 2, -3))), S_OK);
  EXPECT_EQ(entity->getBasePoint(base), S_OK);
  EXPECT_EQ(base, KvGePoint3d(-1, 2, 0)) << "on the drawing plane";
  EXPECT_EQ(dbObject->update(), S_OK);
  EXPECT_EQ(dbObject->erase(), S_OK);

  kvs::testing::script().add(kvs::testing::KvxAnswer(0, u""));
  kvs::testing::script().add(kvs::testing::KvxAnswer(2, u""));
  EXPECT_EQ(entity->onEdit(base, KVS_EDIT_PLACE), 0);
  EXPECT_EQ(entity->onEdit(KvGePoint3d(1, 2, 3), 4), 2);

  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (std::vector<std::string>{"TestFormat.getBasePoint", "TestFormat.setBox -1,2,-3 4,5,3",
                                      "TestFormat.getBasePoint", "TestFormat.update", "TestFormat.erase"}));
  EXPECT_EQ(kvs::testing::journal("kvxctl.entity").lines(),
            (std::vector<std::string>{"onEdit -1,2,0 0x20000000", "onEdit 1,2,3 0x00000004"}));
  dbObject->Release();
  entity->Release();
  object->Release();
  EXPECT_EQ(TestDbEntity::liveCount(), 0);
}

}  // namespace
