// Test support for kvsDbObject's curve interface: carriers whose platform object (a CKvDbEntity that
// notes its syncs) has a TestShape sink holding one curve item.
#pragma once

#include "CarrierTesting.h"
#include "GateHostFixture.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/IdLinkMap.h"
#include "kvsBaseObject/kvsDbObject.h"

#include <CKvDbEntity.h>

#include <Host/Testing/HostTesting.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/KvxCtl.h>
#include <KvxCtl/Testing/KvxCtlTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

// What each CurveSyncEntity::syncEntity found: whether its host entity was held open and how many
// curves its sink had been given by then, as "sync held=<0|1> sets=<n>".
inline std::vector<std::string>& CurveSyncNotes() {
  static std::vector<std::string> notes;
  return notes;
}

// The gate's platform entity, noting each sync before it runs.
class CurveSyncEntity : public CKvDbEntity {
 public:
  HRESULT syncEntity(const kvsWorkID* id) override {
    const TestShape* shape = testShapeOf(static_cast<IKvDbObject*>(this));
    std::int32_t count = 0;
    const AcDbObjectId hostId = m_acadId;
    const bool held = gHeldCounts.Lookup(hostId, count);
    CurveSyncNotes().push_back(std::string("sync held=") + (held ? "1" : "0") +
                               " sets=" + std::to_string(shape ? shape->curveSets : -1));
    return CKvDbEntity::syncEntity(id);
  }
};

inline HRESULT NewCurveSyncEntity(IKvObject** object) {
  if (!object) return E_INVALIDARG;
  auto* made = new CurveSyncEntity;
  *object = made ? static_cast<IKvObject*>(made) : nullptr;
  return made ? S_OK : E_OUTOFMEMORY;
}

class CurveCarrierTest : public GateHostTest {
 protected:
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::testing::host::checkHeapBlocksAtEnd();
    kvsDbObject::rxInit();
    registerSamples();
    ASSERT_EQ(gpKvObjManager->RegisterFactory(CLSID_CKvDbEntityFactory, &NewCurveSyncEntity, nullptr, -1, 0, 0), S_OK);
    CurveSyncNotes().clear();
    kvxctl::prototypeAnswers() = kvxctl::PrototypeAnswers();
  }
  void TearDown() override {
    faults().clear();
    CurveSyncNotes().clear();
    gIdsManager.PurgeDatabase(m_db);
    GateHostTest::TearDown();
  }

  // A new platform object of TestShape's class, its own work id.
  static MObjPtr<IKvDbObject> NewCurveObject() {
    IKvObject* made = nullptr;
    EXPECT_EQ(gpKvObjManager->CreateObject(CLSID_TestShape, &made, 1), S_OK);
    MObjPtr<IKvDbObject> object(MComQIPtr<IKvDbObject, &IID_IKvDbObject>(made).p);
    if (made) made->Release();
    if (object) object->m_ID.Generate();
    return object;
  }
  // A carrier in model space whose sink answers the item as its curve; its sink in shape when asked.
  AcDbObjectId AppendCurve(const KvsEntityGeometry& item, TestShape** shape = nullptr) {
    MObjPtr<IKvDbObject> platform = NewCurveObject();
    TestShape* sink = testShapeOf(platform.p);
    EXPECT_NE(sink, nullptr);
    if (sink) sink->curveItem = item;
    if (shape) *shape = sink;
    return AppendCarrier(m_db, platform.p);
  }
  template <class F>
  static void With(const AcDbObjectId& id, AcDb::OpenMode mode, F&& use) {
    WithObject(id, mode, use);
  }
};

}  // namespace kvs::testing::gate
