// The object factories the gate registers from its documents component: ids, order and names, the two
// built factories with their failures, and the rows of the classes built later.
#include "Dimensions/KvDbDimensionRow.h"
#include "Documents/ObjectFactories.h"
#include "GateHostFixture.h"
#include "GateObjects/EntityFactoryRows.h"
#include "StartupTestSupport.h"

#include <CKvDbConstraint.h>
#include <CKvDbObject.h>
#include <KvsIds.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

namespace {

using kvs::testing::gate::GateHostTest;
using ObjectFactoriesTest = GateHostTest;

std::string Registration(const CLSID& classId) {
  return "RegisterFactory " + kvs::testing::gate::GuidText(classId) + "  -1";
}

TEST_F(ObjectFactoriesTest, FourFactoriesInOrderWithoutNameAndImage) {
  kvs::testing::journal("kvtyp.objmgr").clear();
  RegisterObjectFactories();
  EXPECT_EQ(kvs::testing::journal("kvtyp.objmgr").lines(),
            (std::vector<std::string>{Registration(CLSID_CKvDbObjectFactory), Registration(CLSID_CKvDbEntityFactory),
                                      Registration(CLSID_CKvDbConstraintFactory),
                                      Registration(CLSID_KvDbDimensionFactory)}));
}

TEST_F(ObjectFactoriesTest, BuiltFactoriesMakeTheirObjects) {
  RegisterObjectFactories();
  for (const CLSID* classId : {&CLSID_CKvDbObjectFactory, &CLSID_CKvDbConstraintFactory}) {
    IKvObject* object = nullptr;
    ASSERT_EQ(gpKvObjManager->CreateObject(*classId, &object), S_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isKindOf(*classId));
    object->Release();
  }
  EXPECT_EQ(CreateKvDbConstraint(nullptr), E_POINTER);
  EXPECT_EQ(CreateKvDbObject(nullptr), E_POINTER);
}

TEST_F(ObjectFactoriesTest, FailedAllocationAnswersOutOfMemoryWithNullOutput) {
  for (auto factory : {&CreateKvDbObject, &CreateKvDbConstraint}) {
    auto* stale = reinterpret_cast<IKvObject*>(this);
    IKvObject* object = stale;
    kvs::testing::failNthAllocation(1);
    EXPECT_EQ(factory(&object), E_OUTOFMEMORY);
    EXPECT_EQ(object, nullptr);
    kvs::testing::faults().clear();
  }
}

TEST_F(ObjectFactoriesTest, TheEntityRowAnswersNotImplementedUntilItsClassIsBuilt) {
  RegisterObjectFactories();
  auto* stale = reinterpret_cast<IKvObject*>(this);
  IKvObject* object = stale;
  EXPECT_EQ(CreateKvDbEntity(&object), E_NOTIMPL);
  EXPECT_EQ(object, nullptr);
  EXPECT_NE(CreateKvDbDimension.Default(), &FactoryNotBuilt) << "the dimension row is the adapter's factory";
}

}  // namespace
