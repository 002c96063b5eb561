// Fixture of the list, scale and dialog property tests: the property bridge fixture with the gate's
// style manager, the module's string table (English unless a test switches) and its standard names
// loaded, the end check that every BSTR and SAFEARRAY of the test was freed, and a sample platform
// entity that answers the platform-object prototype id with a bound platform object of its own.
#pragma once

#include "EntCvt/EntCvtStyleNames.h"
#include "KVSHostGate/ModuleState.h"
#include "PropManager2/GetAcadProps.h"
#include "PropertyBridgeFixture.h"
#include "Resources/GateStrings.h"
#include "StyleManagerScope.h"

#include <CKvDbEntity.h>
#include <Host/AcDbSymbolTables.h>
#include <KvsIds.h>
#include <KvsPtr.h>
#include <Windows/Resources.h>
#include <Windows/Testing/ComTesting.h>
#include <Windows/Strings.h>
#include <Windows/Variant.h>

#include <cstdint>
#include <string>

namespace kvs::testing::gate {

// A property sample whose platform-object prototype is a bound platform object (bound to a host object
// with BindTo); without one bound it does not answer that id.
class HostedPropertyEntity final : public kvs::testing::TestPropertyEntity {
 public:
  void BindTo(const AcDbObjectId& hostId) {
    if (!m_bound) m_bound = MObjPtr<CKvDbEntity>(new CKvDbEntity);
    m_bound->m_acadId = hostId;
  }
  // Answers the prototype id with a part of its own, as a platform object that is no CKvDbEntity may.
  void AnswerWithItself() { m_answerSelf = true; }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (ppv && riid == IID_KvsPlatformObjectPrototype) {
      *ppv = nullptr;
      if (m_answerSelf) {
        AddRef();
        *ppv = static_cast<IKvObject*>(this);
        return S_OK;
      }
      if (!m_bound) return E_NOINTERFACE;
      m_bound->AddRef();
      *ppv = m_bound.p;
      return S_OK;
    }
    return kvs::testing::TestPropertyEntity::QueryInterface(riid, ppv);
  }

 private:
  MObjPtr<CKvDbEntity> m_bound;
  bool m_answerSelf = false;
};

// VARIANTs for writes; a text variant owns its string (the caller clears it).
inline VARIANT ListI4(LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = value;
  return v;
}
inline VARIANT ListR8(double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}
inline VARIANT ListText(const char16_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  return v;
}

// A platform value as "<type>:<value as text>".
inline std::string PlatformText(const KVSVariant& value) {
  const WCHAR* text = static_cast<const WCHAR*>(value);
  return std::to_string(value.GetType()) + ":" + kvs::standin::ToUtf8(text ? text : u"");
}

inline std::string Utf8Of(const std::u16string& text) { return kvs::standin::ToUtf8(text); }

class ListPropertyTest : public PropertyBridgeTest {
 protected:
  void SetUp() override {
    PropertyBridgeTest::SetUp();
    kvs::testing::com::checkStringsAndArraysAtEnd();
    m_previousInstance = TheModuleState().instance;
    TheModuleState().instance = kModule;
    kvs::gate::RegisterGateResources(kModule);
    UseLanguage(LANG_ENGLISH_US);
  }
  void TearDown() override {
    kvs::standin::SetResourceLanguage(LANG_ENGLISH_US);
    kvs::gate::UnregisterGateResources(kModule);
    TheModuleState().instance = m_previousInstance;
    PropertyBridgeTest::TearDown();
  }

  // The resource language, and the standard names' local texts read again in it (the standard text
  // style name stays the style manager's).
  void UseLanguage(LANGID language) {
    kvs::standin::SetResourceLanguage(language);
    kvs::gate::StandardNames names = kvs::gate::GetStandardNames();
    kvs::gate::FillLocalStandardNames(kModule, names);
    names[kvs::gate::kStdLocalStandard] = u"KvText";
    kvs::gate::LoadStandardNames(names);
  }

  // A new hosted sample, held by the fixture.
  HostedPropertyEntity* HostedSample() {
    auto* sample = new HostedPropertyEntity;
    m_samples.emplace_back(sample);
    return sample;
  }

  // Appends the entity to the model space of the database (under its document's lock); its id.
  static AcDbObjectId AppendIn(AcDbDatabase* database, AcDbEntity* entity) {
    const AcAxDocLock lock(database);
    AcDbBlockTableRecord* space = nullptr;
    AcDbObjectId id;
    EXPECT_EQ(acdbOpenObject(space, database->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    if (space) {
      EXPECT_EQ(space->appendAcDbEntity(id, entity), Acad::eOk);
      space->close();
    }
    entity->close();
    return id;
  }

  // The property objects GetAcadProps makes for the sample (own group), in listing order.
  KvsArray<IUnknown*> MakeAll(IKvPropertySource* sample) {
    KvsArray<IUnknown*> arr;
    EXPECT_EQ(GetAcadProps(sample, arr), S_OK);
    return arr;
  }

  static inline const HINSTANCE kModule = reinterpret_cast<HINSTANCE>(std::uintptr_t{0x7A1C8});
  StyleManagerScope m_styles;
  HINSTANCE m_previousInstance = nullptr;
};

}  // namespace kvs::testing::gate
