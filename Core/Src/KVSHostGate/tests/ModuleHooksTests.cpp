// Tests of the forward hooks the explode and the document's add rely on: the dimension adapter's factory
// and recorded fill.
#include "Dimensions/KvDbDimension.h"
#include "Documents/ObjectFactories.h"
#include "GateHostFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <KvxCtl/Testing/Samples.h>
#include <Windows/Testing/Faults.h>

#include <gtest/gtest.h>

#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

// A platform object that answers one extra interface id with itself (its kind, too).
class KindObject : public IKvEntity {
 public:
  // The id goes to the base class and is also kept in m_id, which the override below compares
  // before it asks the base.
  explicit KindObject(const GUID& id) : m_id(id) { AddInterface(id, this); }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // A match hands out a new reference that the caller has to release; a null ppv skips this
    // branch and is left to the base.
    if (ppv && riid == m_id) {
      *ppv = static_cast<IKvEntity*>(this);
      AddRef();
      return S_OK;
    }
    return IKvEntity::QueryInterface(riid, ppv);
  }

 private:
  GUID m_id;
};

TEST(KvDbDimensionFactory, MakesTheAdapterAndRefusesWhatItCannotMake) {
  EXPECT_EQ(KvDbDimension::CreateInstance(nullptr), E_POINTER);

  IKvObject* made = nullptr;
  ASSERT_EQ(KvDbDimension::CreateInstance(&made), S_OK);
  ASSERT_NE(made, nullptr);
  // With no platform dimension set yet, both the kind and the type id are the factory's own class
  // id.
  EXPECT_TRUE(made->isKindOf(CLSID_KvDbDimensionFactory));
  EXPECT_EQ(*made->getTypeID(), CLSID_KvDbDimensionFactory);
  made->AddRef();
  made->Release();

  // The junk value shows that a failed creation clears the out pointer; starting from null, the
  // check below would prove nothing.
  made = reinterpret_cast<IKvObject*>(0x1);
  kvs::testing::failNthAllocation(1);
  EXPECT_EQ(KvDbDimension::CreateInstance(&made), E_OUTOFMEMORY);
  EXPECT_EQ(made, nullptr);
  kvs::testing::faults().clear();
}

TEST(KvDbDimensionFactory, TheObjectManagerMakesPlatformDimensionsThroughTheRegisteredRow) {
  RegisterObjectFactories();
  kvs::testing::registerSamples();
  IKvObject* made = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(kvs::testing::CLSID_TestDimension, &made), S_OK);
  MObjPtr<IKvObject> held;
  // The held pointer takes over the reference from CreateObject and releases it at the end, also
  // when an assertion leaves the test early.
  held.Attach(made);
  auto* adapter = dynamic_cast<KvDbDimension*>(made);
  ASSERT_NE(adapter, nullptr);
  EXPECT_NE(dynamic_cast<kvs::testing::TestDimension*>(adapter->m_pSink.p), nullptr);
  EXPECT_TRUE(made->isKindOf(kvs::testing::KvsDimensionKind(1))) << "the platform dimension's kind";
}

TEST(KvDbDimensionAdapter, PassesUnknownIdsToItsPlatformDimension) {
  const GUID kind = KvsPlatformGuid(0x00000007, KVS_GUID_GROUP_0006);
  auto* adapter = new KvDbDimension;
  adapter->AddRef();
  void* answer = nullptr;
  EXPECT_EQ(adapter->QueryInterface(kind, &answer), E_NOINTERFACE) << "no platform dimension yet";
  auto* sink = new KindObject(kind);
  adapter->m_pSink = sink;
  ASSERT_EQ(adapter->QueryInterface(kind, &answer), S_OK);
  EXPECT_EQ(answer, static_cast<void*>(sink));
  // Gives back the reference that the successful query added in KindObject; the adapter still
  // holds the object through m_pSink.
  sink->Release();
  // This id differs from the sink's kind in its first field, so neither the adapter nor the sink
  // answers it.
  EXPECT_EQ(adapter->QueryInterface(KvsPlatformGuid(0x00000008, KVS_GUID_GROUP_0006), &answer), E_NOINTERFACE);
  adapter->Release();
}

TEST(KvDbDimensionAdapter, SetRefusesNullArgumentsAndADimensionWithoutData) {
  AcDbRotatedDimension dim;
  KindObject sink(IID_IKvObject);
  // Both pointers are valid here, so the refusal comes from the default-constructed dimension and
  // not from a null check.
  EXPECT_EQ(KvDbDimension::set(&dim, &sink), E_INVALIDARG);
  EXPECT_EQ(KvDbDimension::set(nullptr, &sink), E_INVALIDARG);
  EXPECT_EQ(KvDbDimension::set(&dim, nullptr), E_INVALIDARG);
}

}  // namespace KVS_UNITY_ID
}  // namespace
