// The object factories the gate registers from its documents component: ids, order and names, the
// built factories with their failures, and the dimension row.
#include "Dimensions/KvDbDimensionRow.h"
#include "Documents/ObjectFactories.h"
#include "GateHostFixture.h"
#include "GateObjects/EntityFactoryRows.h"
#include "StartupTestSupport.h"

#include <CKvDbConstraint.h>
#include <CKvDbEntity.h>
#include <CKvDbObject.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;
using ObjectFactoriesTest = GateHostTest;

// Checks which factories RegisterObjectFactories enters in the object manager and what those
// factories hand out. Registration builds the journal line expected for one class id, with only
// two spaces between the id and -1. The tests that create objects register first and then go
// through gpKvObjManager, while the failure tests call the factory functions directly with a null
// output or a forced allocation failure.
std::string Registration(const CLSID& classId) {
  return "RegisterFactory " + kvs::testing::gate::GuidText(classId) + "  -1";
}

TEST_F(ObjectFactoriesTest, FourFactoriesInOrderWithoutNameAndImage) {
  // Lines journalled earlier would break the exact comparison below, which also fixes the order
  // and allows no fifth registration.
  kvs::testing::journal("kvtyp.objmgr").clear();
  RegisterObjectFactories();
  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(),
            (std::vector<std::string>{Registration(CLSID_CKvDbObjectFactory), Registration(CLSID_CKvDbEntityFactory),
                                      Registration(CLSID_CKvDbConstraintFactory),
                                      Registration(CLSID_KvDbDimensionFactory)}));
}

TEST_F(ObjectFactoriesTest, BuiltFactoriesMakeTheirObjects) {
  RegisterObjectFactories();
  for (const CLSID* classId : {&CLSID_CKvDbObjectFactory, &CLSID_CKvDbConstraintFactory, &CLSID_CKvDbEntityFactory}) {
    IKvObject* object = nullptr;
    ASSERT_EQ(gpKvObjManager->CreateObject(*classId, &object), S_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isKindOf(*classId));
    // CreateObject hands its caller a reference, so each round gives its own back.
    object->Release();
  }
  EXPECT_EQ(CreateKvDbConstraint(nullptr), E_POINTER);
  EXPECT_EQ(CreateKvDbObject(nullptr), E_POINTER);
  // The entity factory answers E_INVALIDARG where the other two answer E_POINTER.
  EXPECT_EQ(CreateKvDbEntity(nullptr), E_INVALIDARG) << "nothing made for a null output";
}

TEST_F(ObjectFactoriesTest, TheEntityFactoryMakesAnUnboundGateEntity) {
  RegisterObjectFactories();
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_CKvDbEntityFactory, &object), S_OK);
  MObjPtr<IKvObject> held;
  // Attach takes over the reference from CreateObject, so the entity is released even when the
  // ASSERT below leaves the test early.
  held.Attach(object);
  auto* entity = dynamic_cast<CKvDbEntity*>(object);
  ASSERT_NE(entity, nullptr);
  EXPECT_EQ(object, static_cast<IKvObject*>(entity)) << "the IKvObject part is handed out";
  EXPECT_EQ(entity->m_pSink.p, nullptr);
  EXPECT_TRUE(entity->m_acadId.isNull());
  EXPECT_FALSE(entity->getWorkID().isNull());
}

TEST_F(ObjectFactoriesTest, FailedAllocationAnswersOutOfMemoryWithNullOutput) {
  for (auto factory : {&CreateKvDbObject, &CreateKvDbConstraint, &NewKvDbEntity}) {
    // A non-null marker that is never dereferenced: only a factory that writes its output on
    // failure turns it into null.
    auto* stale = reinterpret_cast<IKvObject*>(this);
    IKvObject* object = stale;
    kvs::testing::failNthAllocation(1);
    EXPECT_EQ(factory(&object), E_OUTOFMEMORY);
    EXPECT_EQ(object, nullptr);
    // Disarms the fault before the next factory arms its own, so that rounds don't affect each
    // other.
    kvs::testing::faults().clear();
  }
}

TEST_F(ObjectFactoriesTest, TheDimensionRowIsTheAdaptersFactory) {
  // Compares function addresses only; the dimension factory is not called here.
  EXPECT_NE(CreateKvDbDimension.Default(), &FactoryNotBuilt);
}

}  // namespace KVS_UNITY_ID
}  // namespace
