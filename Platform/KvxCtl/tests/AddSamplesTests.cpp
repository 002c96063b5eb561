// The samples of the document's add operation (adding entities, TestRecord) and the object fields the
// operation reads: category bits, pending references, parent id and the appended notice.
#include <IKvAddToDocument.h>
#include <KT/Testing/KtTesting.h>
#include <KvPendingReferences.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/Testing/AddSamples.h>
#include <Windows/Testing/Journal.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::TestAddingEntity;
using kvs::testing::SampleDbEntity;

// The library never sees the host: ids are passed through by reference and host objects are held by
// pointer, so the addresses of plain words stand for them here.
std::int64_t gWords[3] = {};
const AcDbObjectId& FakeId(int i) { return *reinterpret_cast<const AcDbObjectId*>(&gWords[i]); }
AcDbObject* FakeObject(int i) { return reinterpret_cast<AcDbObject*>(&gWords[i]); }

HRESULT CallAdd(IKvObject* object, REFIID addInterface) {
  void* part = nullptr;
  if (FAILED(object->QueryInterface(addInterface, &part))) return E_NOINTERFACE;
  HRESULT hr = E_UNEXPECTED;
  if (addInterface == IID_IKvAlienEntity2) hr = static_cast<IKvAlienEntity2*>(part)->addToDocument(FakeId(0), FakeId(1));
  if (addInterface == IID_IKvBlockRef2) hr = static_cast<IKvBlockRef2*>(part)->addToDocument(FakeId(0), FakeId(1));
  if (addInterface == CLSID_CKvImageRef) hr = static_cast<IKvImageRef*>(part)->addToDocument(FakeId(0), FakeId(1));
  object->Release();
  return hr;
}

// Each adding sample answers its kind and its add interface (and nothing of the other two kinds), notes
// the call, answers S_OK, the scripted answer, or what its handler answers with the ids it was given.
TEST(AddSamples, AddingEntitiesAnswerTheirKindAndRecordTheirAdd) {
  kvs::testing::kt::checkLiveBlocksAtEnd();
  struct Case {
    const char* name;
    TestAddingEntity* (*make)();
    IID kind;
    IID add;
  } cases[] = {
      {"foreign", []() -> TestAddingEntity* { return new kvs::testing::TestForeignEntity; }, IID_IKvAlienEntity,
       IID_IKvAlienEntity2},
      {"block reference", []() -> TestAddingEntity* { return new kvs::testing::TestBlockReference; }, IID_IKvBlockRef,
       IID_IKvBlockRef2},
      {"image", []() -> TestAddingEntity* { return new kvs::testing::TestImageReference; }, CLSID_CKvImageRef,
       CLSID_CKvImageRef},
  };
  const IID adds[] = {IID_IKvAlienEntity2, IID_IKvBlockRef2, CLSID_CKvImageRef};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MObjPtr<IKvDbEntity> held(c.make());
    TestAddingEntity* sample = dynamic_cast<TestAddingEntity*>(held.p);
    IKvObject* object = held.p;
    EXPECT_EQ(*object->getTypeID(), c.kind);
    void* part = nullptr;
    ASSERT_EQ(object->QueryInterface(c.kind, &part), S_OK);
    static_cast<IKvObject*>(held.p)->Release();
    for (const IID& other : adds) {
      if (other == c.add) continue;
      EXPECT_EQ(CallAdd(object, other), E_NOINTERFACE);
    }

    EXPECT_EQ(CallAdd(object, c.add), S_OK);
    sample->addAnswer = E_ACCESSDENIED;
    EXPECT_EQ(CallAdd(object, c.add), E_ACCESSDENIED);
    const AcDbObjectId* seen[2] = {};
    sample->onAdd = [&](const AcDbObjectId& record, const AcDbObjectId& layer) {
      seen[0] = &record;
      seen[1] = &layer;
      return S_FALSE;
    };
    EXPECT_EQ(CallAdd(object, c.add), S_FALSE);
    EXPECT_EQ(seen[0], &FakeId(0));
    EXPECT_EQ(seen[1], &FakeId(1));
    EXPECT_EQ(sample->calls, (std::vector<std::string>{"addToDocument", "addToDocument", "addToDocument"}));

    // A test takes the add interface away; the kind still answers.
    kvs::testing::kt::forgetInterface(*object, c.add);
    EXPECT_EQ(CallAdd(object, c.add), E_NOINTERFACE);
    EXPECT_EQ(object->QueryInterface(c.kind == c.add ? IID_IKvDbEntity : c.kind, &part), S_OK);
    static_cast<IKvObject*>(held.p)->Release();
  }
}

// The fields on the samples' database entity: the parent id, category bits (none until set), pending
// references (one name per host object, E_POINTER for none, forgotten without touching the objects),
// the appended notice among its noted calls, and the layer the entity base's setter keeps.
TEST(AddSamples, DatabaseEntityKeepsParentCategoryAndPendingReferences) {
  MObjPtr<SampleDbEntity> entity(new SampleDbEntity);
  kvsWorkID parent;
  EXPECT_EQ(entity->getParent(parent), S_FALSE);
  kvsWorkID id;
  id.Generate();
  ASSERT_EQ(entity->setParentID(id), S_OK);
  EXPECT_EQ(entity->getParent(parent), S_OK);
  EXPECT_EQ(parent, id);
  EXPECT_TRUE(entity->m_documentId.isNull());

  DWORD bits = 7;
  EXPECT_FALSE(entity->getCategory(bits));
  EXPECT_EQ(bits, 0u);
  entity->setCategory(0);
  EXPECT_TRUE(entity->getCategory(bits)) << "a zero category is still one";
  entity->setCategory(0x12);
  EXPECT_TRUE(entity->getCategory(bits));
  EXPECT_EQ(bits, 0x12u);
  entity->clearCategory();
  EXPECT_FALSE(entity->getCategory(bits));

  EXPECT_EQ(entity->pendingReferences(), nullptr);
  EXPECT_EQ(entity->addPendingReference(nullptr, u"Lost"), E_POINTER);
  EXPECT_EQ(entity->pendingReferences(), nullptr);
  ASSERT_EQ(entity->addPendingReference(FakeObject(0), u"Axis"), S_OK);
  ASSERT_EQ(entity->addPendingReference(FakeObject(1), nullptr), S_OK);
  ASSERT_EQ(entity->addPendingReference(FakeObject(0), u"Base"), S_OK);
  KvPendingReferenceMap* map = entity->pendingReferences();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetCount(), 2);
  KvsStringW name;
  ASSERT_TRUE(map->Lookup(FakeObject(0), name));
  EXPECT_EQ(name, KvsStringW(u"Base"));
  ASSERT_TRUE(map->Lookup(FakeObject(1), name));
  EXPECT_TRUE(name.IsEmpty());
  entity->clearPendingReferences();
  EXPECT_EQ(entity->pendingReferences(), nullptr);
  EXPECT_EQ(gWords[0], 0) << "the objects are not touched";

  EXPECT_EQ(entity->onHostObjectAppended(), S_OK);
  EXPECT_EQ(entity->onHostObjectAppended(), S_OK);
  EXPECT_EQ(entity->calls, (std::vector<std::string>{"onHostObjectAppended", "onHostObjectAppended"}));

  EXPECT_TRUE(entity->getLayer().IsEmpty()) << "the current layer until one is set";
  ASSERT_EQ(entity->setLayer(u"Refs"), S_OK);
  EXPECT_EQ(entity->getLayer(), KvsStringW(u"Refs"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
