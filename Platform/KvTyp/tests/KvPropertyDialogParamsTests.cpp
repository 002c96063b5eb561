// The parameter object of a property's dialog function, made by the object manager, and the sample
// dialog function that reads it.
#include <KT/KT.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypPropertyDialog.h>
#include <KvTyp/Testing/KvTypPropertyDialogTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {
namespace KVS_UNITY_ID {

// Makes the dialog parameter object by class id, gets its typed interface through QueryInterface,
// fills the public fields directly and passes the interface to the sample dialog function. A
// script shared with that function supplies its answer and keeps what it read from each call.
TEST(PropertyDialogParamsTest, MadeWithoutAFactoryFilledAndReadByTheSample) {
  IKvObject* object = nullptr;
  ASSERT_EQ(gpKvObjManager->CreateObject(CLSID_KvPropertyDialogParams, &object), S_OK);
  ASSERT_NE(object, nullptr);
  void* part = nullptr;
  ASSERT_EQ(object->QueryInterface(IID_IKvPropertyDialogParams, &part), S_OK);
  auto* params = static_cast<IKvPropertyDialogParams*>(part);
  kvsWorkID first, second;
  CoCreateGuid(&first.guid);
  CoCreateGuid(&second.guid);
  params->m_ids.Add(first);
  params->m_ids.Add(second);
  params->m_hParent = reinterpret_cast<HWND>(std::uintptr_t{0x5A});
  params->m_stName = u"Pattern";

  kvs::testing::kvtyp::propertyDialogScript().answer = 3;
  EXPECT_EQ(kvs::testing::kvtyp::samplePropertyDialog(params), 3);
  // A null parameter object is answered with -1 instead of the scripted 3 and leaves no record, so
  // one call is expected below although the function ran twice.
  EXPECT_EQ(kvs::testing::kvtyp::samplePropertyDialog(nullptr), -1);
  const auto& calls = kvs::testing::kvtyp::propertyDialogScript().calls;
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].ids.size(), 2u);
  EXPECT_EQ(calls[0].ids[0], first);
  EXPECT_EQ(calls[0].ids[1], second);
  EXPECT_EQ(calls[0].parent, params->m_hParent);
  EXPECT_EQ(calls[0].name, u"Pattern");
  // CreateObject and QueryInterface each left a reference on one shared count, so the first
  // release answers 1 and the second 0.
  EXPECT_EQ(params->Release(), 1u);
  EXPECT_EQ(object->Release(), 0u);
}

}  // namespace KVS_UNITY_ID
}  // namespace
