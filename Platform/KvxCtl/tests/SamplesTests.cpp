// The sample registry: TestShape made through KvTyp's object manager under each of its class ids.
#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/Samples.h>
#include <gtest/gtest.h>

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

}  // namespace
