// The module's receiver of the platform's own events: readiness and the class hierarchy, the crossed
// objects, the pending object updates, and the answers of every code.
#include "EventsCaller/CKvEventsSink.h"

#include "GateUtils/CrossedObjects.h"
#include "NativeGateFixture.h"
#include "PropManager2/PlatformReady.h"
#include "kvsBaseObject/ObjectConstructors.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <KvTyp/Testing/KvTypTesting.h>

#include <Host/AcRx.h>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;

class KvEventsSinkTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    gbPlatformReady = false;
    CreateCrossedObjects();
  }
  void TearDown() override {
    DestroyCrossedObjects();
    gEventsCaller.m_pendingUpdates.RemoveAll();
    gbPlatformReady = false;
    NativeGateTest::TearDown();
  }
};

// Readiness sets the flag; the host's class hierarchy is rebuilt only once the gate bound a platform class
// to a new host class at run time.
TEST_F(KvEventsSinkTest, ReadinessRebuildsTheHierarchyOnlyAfterARunTimeClass) {
  kvsDbObject::rxInit();
  for (const bool registered : {false, true}) {
    SCOPED_TRACE(registered);
    gbPlatformReady = false;
    AcRxClass* probe =
        newAcRxClass(registered ? u"KvEventsSinkProbeB" : u"KvEventsSinkProbeA", u"AcDbEntity", 0);
    ASSERT_NE(probe, nullptr);
    if (registered) {
      ASSERT_EQ(m_gate.registerDatabaseClass(KvsPlatformGuid(1, 0x7E57), u"SinkProbe", nullptr), S_OK);
    }
    EXPECT_EQ(gKvEventsSink.OnSystemEvent(4, nullptr, nullptr), S_OK);
    EXPECT_TRUE(gbPlatformReady);
    EXPECT_EQ(probe->myParent() != nullptr, registered) << "the native gate rebuilt the hierarchy";
  }
  UnregisterDatabaseClasses();
}

TEST_F(KvEventsSinkTest, CodesOtherThanReadinessLeaveTheFlagAndAnswerZero) {
  gpCrossedObjects->Add(kvs::testing::gate::NewWorkId());  // linked to nothing: dropped by the conversion
  EXPECT_EQ(gKvEventsSink.OnSystemEvent(14, nullptr, nullptr), S_OK);
  EXPECT_EQ(gpCrossedObjects->GetSize(), 0) << "the crossed objects were worked off";

  gpCrossedObjects->Add(kvs::testing::gate::NewWorkId());
  KvsEventParam param;
  param.m_nParam = 1034;
  for (std::int32_t code : {0, 5, 13, 23, -1}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(gKvEventsSink.OnSystemEvent(code, &param, nullptr), S_OK);
  }
  EXPECT_FALSE(gbPlatformReady);
  EXPECT_EQ(gpCrossedObjects->GetSize(), 1) << "only code 14 converts";
  EXPECT_EQ(param.m_value.GetType(), KVSVariant::kKvsEmpty) << "the record is the parameter manager's business";
}

TEST_F(KvEventsSinkTest, ApplyRequestWorksOffThePendingUpdates) {
  gEventsCaller.m_pendingUpdates.SetAt(kvs::testing::gate::NewWorkId(), 1);  // no platform object: skipped
  EXPECT_EQ(gKvEventsSink.ApplyPendingUpdates(), S_OK);
  EXPECT_EQ(gEventsCaller.m_pendingUpdates.GetCount(), 0);
}

}  // namespace KVS_UNITY_ID
}  // namespace
