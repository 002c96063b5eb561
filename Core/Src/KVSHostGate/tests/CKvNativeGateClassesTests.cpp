// Tests of class registration through the constructor pool: refusals that bind nothing, the pool
// running out whatever its size, and the fields of a new host class.
#include "GateUtils/ProductDxfPrefix.h"
#include "NativeGateFixture.h"
#include "Pseudo/KvsDbObject.h"
#include "kvsBaseObject/NewDbObjectForClass.h"
#include "kvsBaseObject/ObjectConstructors.h"

#include <Host/AcRx.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Strings.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using kvs::testing::gate::NativeGateTest;
using kvs::testing::gate::NewWorkId;
using testing::ElementsAre;
using testing::IsEmpty;

GUID ClassId(std::uint32_t number) { return KvsPlatformGuid(number, 0x7E57); }

std::string Name(const ACHAR* text) { return text ? kvs::standin::ToUtf8(text) : "(null)"; }

class GateClassesTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    kvsDbObject::rxInit();
    kvs::gate::ResetProductDxfPrefix();
    kvs::testing::kvtyp::context().setName(5, u"KvApp");
  }
  void TearDown() override {
    UnregisterDatabaseClasses();
    kvs::gate::ResetProductDxfPrefix();
    NativeGateTest::TearDown();
  }
  // Deletes a made host object.
  static void Drop(AcDbObject* object) { delete object; }
};

TEST_F(GateClassesTest, RefusalsBindNothing) {
  ASSERT_EQ(m_gate.registerDatabaseClass(ClassId(1), u"Foo", nullptr), S_OK);
  const struct {
    const char* name;
    GUID id;
    const WCHAR* part;
    const WCHAR* prefix;
    const char* line;
  } cases[] = {
      {"null name", ClassId(2), nullptr, nullptr, "!stDatabaseClassName || !*stDatabaseClassName"},
      {"empty name", ClassId(2), u"", nullptr, "!stDatabaseClassName || !*stDatabaseClassName"},
      {"bound class id", ClassId(1), u"Other", nullptr, "gAcObjectConstructors.Exist(iid)"},
      {"name in the class dictionary", ClassId(2), u"Foo", nullptr,
       "((AcRxDictionary*)acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY))->at(stAcName)"},
      {"host class of that name", ClassId(2), u"Line", u"AcDb", "((AcRxDictionary*)acrxSysRegistry()->at("
                                                              "ACRX_CLASS_DICTIONARY))->at(stAcName)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = m_monitor.texts().size();
    EXPECT_EQ(m_gate.registerDatabaseClass(c.id, c.part, c.prefix), E_INVALIDARG);
    const auto texts = m_monitor.texts();
    ASSERT_EQ(texts.size(), before + 1);
    EXPECT_EQ(kvs::standin::ToUtf8(texts.back()), std::string("ERROR(80070057) 'RETERRIF marco, expr: ") + c.line + " '");
  }
  EXPECT_FALSE(ObjectConstructors().Exist(ClassId(2)));
  EXPECT_EQ(acrxFindAcRxClass(u"kvsDbObjectOther"), nullptr);
}

TEST_F(GateClassesTest, NewClassFields) {
  const struct {
    const char* name;
    std::int32_t product;
    const WCHAR* prefix;
    const char* className;
    const char* dxfName;
  } cases[] = {
      {"product 1", 1, nullptr, "kvsDbObjectFoo", "KVSFOO"},
      {"product 2, own prefix", 2, u"Bar", "BarFoo", "TKVLFOO"},
  };
  std::uint32_t number = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::gate::ResetProductDxfPrefix();
    kvs::testing::kvtyp::context().setProductCode(c.product);
    const GUID id = ClassId(++number);
    ASSERT_EQ(m_gate.registerDatabaseClass(id, u"Foo", c.prefix), S_OK);
    AcRxClass* made = acrxFindAcRxClass(kvs::standin::FromUtf8(c.className).c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Name(made->dxfName()), c.dxfName);
    EXPECT_EQ(Name(made->appName()), "KvApp");
    EXPECT_EQ(made->proxyFlags(), 0x37D);
    int version = 0, maintenance = 0;
    made->getClassVersion(version, maintenance);
    EXPECT_EQ(version, 33);
    EXPECT_EQ(maintenance, 174);
    EXPECT_EQ(made->myParent(), nullptr) << "linked only at the next rebuild";
    acrxBuildClassHierarchy();
    EXPECT_EQ(made->myParent(), kvsDbObject::desc());
    // The slot and the class id are bound: the class id's objects are of the new class.
    EXPECT_TRUE(ObjectConstructors().Exist(id));
    std::unique_ptr<AcDbObject, decltype(&Drop)> object(NewDbObjectForClass(id), &Drop);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->isA(), made);
    EXPECT_NE(kvsDbObject::cast(object.get()), nullptr);
    EXPECT_EQ(made->constructor(), ObjectConstructors().slotOf(id));
  }
}

TEST_F(GateClassesTest, ThePoolRunsOutWhateverItsSize) {
  std::uint32_t number = 100;
  HRESULT hr = S_OK;
  int bound = 0;
  while (hr == S_OK && bound < 10000) {
    ++number;
    const std::u16string name = u"C" + kvs::standin::FromUtf8(std::to_string(number));
    hr = m_gate.registerDatabaseClass(ClassId(number), name.c_str(), nullptr);
    if (hr == S_OK) ++bound;
  }
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_GT(bound, 0);
  EXPECT_TRUE(Logged("ERROR(80004005) 'RETERRIF marco, expr: pClass '"));
  // The refused class id is bound to nothing and its name was not registered.
  EXPECT_FALSE(ObjectConstructors().Exist(ClassId(number)));
  EXPECT_EQ(NewPooledDbObject(ClassId(number)), nullptr);
  std::unique_ptr<AcDbObject, decltype(&Drop)> plain(NewDbObjectForClass(ClassId(number)), &Drop);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->isA(), kvsDbObject::desc());
  EXPECT_EQ(acrxFindAcRxClass((u"kvsDbObjectC" + kvs::standin::FromUtf8(std::to_string(number))).c_str()), nullptr);
  // Unregistering frees every slot again.
  UnregisterDatabaseClasses();
  EXPECT_EQ(m_gate.registerDatabaseClass(ClassId(number), u"Again", nullptr), S_OK);
}

}  // namespace
