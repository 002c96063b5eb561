// The gate-bound samples: the plain geometry object and the record, made by the object manager.
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenario/BoundSamples.h"

namespace {
namespace KVS_UNITY_ID {

// The plain geometry object: its settable item through IKvGeometry, its whole object as the prototype,
// and a refused geometry query that still counts as kind of geometry.
TEST(BoundSamples, TestGeometryAnswersItsItem) {
  kvs::testing::registerBoundSamples();
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestGeometry, &object), S_OK);
  auto* sample = dynamic_cast<kvs::testing::TestGeometry*>(object);
  ASSERT_NE(sample, nullptr);
  EXPECT_TRUE(sample->m_acadId.isNull()) << "not bound";
  void* part = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_KvsPlatformObjectPrototype, &part), S_OK);
  EXPECT_EQ(static_cast<CKvDbObject*>(part), static_cast<CKvDbObject*>(sample));
  object->Release();
  ASSERT_EQ(object->QueryInterface(IID_IKvGeometry, &part), S_OK);
  auto* geometry = static_cast<IKvGeometry*>(part);
  const KvsEntityGeometry item(KvGePoint3d(1, 2, 3));
  EXPECT_EQ(geometry->setGeometry(item), S_OK);
  EXPECT_EQ(geometry->getGeometry(), item);
  geometry->Release();

  sample->answerGeometry = false;
  EXPECT_TRUE(object->isKindOf(IID_IKvGeometry));
  EXPECT_EQ(object->QueryInterface(IID_IKvGeometry, &part), E_NOINTERFACE);
  EXPECT_EQ(part, nullptr);
  object->Release();
}

// TestRecord is a platform database object from the registry; it answers the no-host-object id only
// when told to, and journals the appended notice.
TEST(BoundSamples, TestRecordAnswersTheNoHostIdOnlyWhenAsked) {
  kvs::testing::registerBoundSamples();
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestRecord, &object), S_OK);
  auto* record = dynamic_cast<kvs::testing::TestRecord*>(object);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(*object->getTypeID(), IID_IKvDbObject);
  void* part = nullptr;
  EXPECT_EQ(object->QueryInterface(IID_KvsNoHostObject, &part), E_NOINTERFACE);
  EXPECT_FALSE(object->isKindOf(IID_KvsNoHostObject));
  record->noHostObject = true;
  ASSERT_EQ(object->QueryInterface(IID_KvsNoHostObject, &part), S_OK);
  static_cast<IKvObject*>(part)->Release();
  EXPECT_TRUE(object->isKindOf(IID_KvsNoHostObject));
  EXPECT_TRUE(object->isKindOf(IID_IKvDbObject));

  EXPECT_EQ(record->onHostObjectAppended(), S_OK);
  kvs::testing::TestGeometry geometry;
  EXPECT_EQ(geometry.onHostObjectAppended(), S_OK);
  EXPECT_EQ(kvs::testing::journal("kvxctl.samples").lines(),
            (std::vector<std::string>{"TestRecord.onHostObjectAppended", "TestGeometry.onHostObjectAppended"}));
  object->Release();
}

}  // namespace KVS_UNITY_ID
}  // namespace
