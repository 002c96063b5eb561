// Property bridge test fixture: the native gate fixture with sample platform entities behind host
// dimensions (linked through the id link map and registered with the object manager), the module's
// property source registered for dimensions, and helpers that describe the property objects made.
#pragma once

#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"
#include "PropManager2/CKVSDialogProperty.h"
#include "PropManager2/CKVSEnumProperty.h"
#include "PropManager2/CKVSProperty.h"
#include "PropManager2/CKVSScaleProperty.h"
#include "PropManager2/CKvPropertySource.h"
#include "PropManager2/PropertyState.h"

#include <Host/AcAp.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcOpm.h>
#include <Host/Testing/HostTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/PropertySamples.h>
#include <MFC/Atl.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvs::testing::gate {

// A KvPropertyInfo of a kind, with flags and a display name.
inline KvPropertyInfo Info(std::int32_t kind, DWORD flags = 0, const char16_t* displayName = u"") {
  KvPropertyInfo info;
  info.kind = kind;
  info.flags = flags;
  info.displayName = displayName;
  return info;
}

// The property object behind an element of GetAcadProps' array.
inline CKVSProperty* AsProperty(IUnknown* element) {
  return static_cast<CKVSProperty*>(static_cast<IDynamicProperty*>(element));
}

// The class name of a property object.
inline std::string ClassOf(CKVSProperty* property) {
  if (dynamic_cast<CKVSEnumProperty*>(property)) return "Enum";
  if (dynamic_cast<CKVSScaleProperty*>(property)) return "Scale";
  if (dynamic_cast<CKVSDialogProperty*>(property)) return "Dialog";
  return "Property";
}

inline ULONG References(IUnknown* object) {
  object->AddRef();
  return object->Release();
}

class PropertyBridgeTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    m_lockBaseline = _pAtlModule->GetLockCount();
  }
  void TearDown() override {
    ForgetSamples();
    kvs::testing::faults().clear();
    EXPECT_EQ(_pAtlModule->GetLockCount(), m_lockBaseline) << "a property object is still alive";
    NativeGateTest::TearDown();
  }

  // The samples unregistered and released, and the source's registration taken back.
  void ForgetSamples() {
    for (const kvsWorkID& id : m_registered) kvs::testing::kvtyp::objManager().UnregisterObject(id);
    m_registered.clear();
    m_samples.clear();
    if (m_source) {
      GET_OPM_PERINSTANCE_SOURCES()->RemovePropertySourceAPI(u"KvPropertySource");
      GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(AcDbDimension::desc())
          ->RemoveObjectPropertySourceName(u"KvPropertySource");
      m_source->Release();
      m_source = nullptr;
    }
  }

  // A new sample entity, held by the fixture.
  TestPropertyEntity* Sample() {
    m_samples.emplace_back(new TestPropertyEntity);
    return m_samples.back().p;
  }

  // A host dimension of the database (the working one by default) linked to the sample, which the
  // object manager then knows under its work id.
  AcDbObjectId Linked(TestPropertyEntity* sample, AcDbDatabase* database = nullptr) {
    auto* dimension = new AcDbRotatedDimension;
    AcDbObjectId id;
    if (database) {
      const AcAxDocLock lock(database);
      AcDbBlockTableRecord* space = nullptr;
      EXPECT_EQ(acdbOpenObject(space, database->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
      EXPECT_EQ(space->appendAcDbEntity(id, dimension), Acad::eOk);
      dimension->close();
      space->close();
    } else {
      id = Append(dimension);
    }
    EXPECT_TRUE(gIdsManager.Link(sample->getWorkID(), id));
    EXPECT_EQ(kvs::testing::kvtyp::objManager().RegisterObject(sample), S_OK);
    m_registered.push_back(sample->getWorkID());
    return id;
  }

  // The module's property source registered for dimensions, as the entry sequence does it.
  void RegisterSource() {
    m_source = CreateKvPropertySource();
    ASSERT_TRUE(GET_OPM_PERINSTANCE_SOURCES()->AddPropertySourceAPI(u"KvPropertySource", m_source));
    GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(AcDbDimension::desc())->AddObjectPropertySourceName(u"KvPropertySource");
  }

  IPropertySource* m_source = nullptr;
  std::vector<MObjPtr<TestPropertyEntity>> m_samples;
  std::vector<kvsWorkID> m_registered;
  LONG m_lockBaseline = 0;
};

// The array's objects released and the array emptied.
inline void ReleaseAll(KvsArray<IUnknown*>& arr) {
  for (std::int32_t i = 0; i < arr.GetSize(); ++i) arr[i]->Release();
  arr.RemoveAll();
}

}  // namespace kvs::testing::gate
