// The registration routines of the module's classes: the DXF name by product, registering once through
// the descriptor cache, and the cache cleared when the class is deleted.
#include "GateHostFixture.h"
#include "GateUtils/ProductDxfPrefix.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "kvsBaseObject/ModuleClasses.h"

#include <Host/AcRx.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateHostTest;

// A null name reads as "(null)", since building a std::string from a null pointer is undefined. A
// class without a DXF name then fails a comparison with a readable text.
std::string Text(const ACHAR* text) { return text ? kvs::standin::ToUtf8(text) : "(null)"; }

class ModuleClassesTest : public GateHostTest {
 protected:
  // The prefix is reset after the base fixture is up and again before it goes down, so a product
  // code set by one test does not reach the names of the next.
  void SetUp() override {
    GateHostTest::SetUp();
    kvs::gate::ResetProductDxfPrefix();
  }
  void TearDown() override {
    kvs::gate::ResetProductDxfPrefix();
    GateHostTest::TearDown();
  }
};

TEST_F(ModuleClassesTest, DxfNamesTakeTheProductPrefixUnlessLiteral) {
  const struct {
    const char* name;
    std::int32_t product;
    DWORD flags;
    const char* prefixed;  // KvArcDimension's
    const char* literal;   // AcDbMarker's
  } cases[] = {
      {"product 1", 1, 0, "KVSARCDIMENSION", "AcDbMarker"},
      {"product 2", 2, 0, "TKVLARCDIMENSION", "AcDbMarker"},
      {"product 8", 8, 0, "ROVEARCDIMENSION", "AcDbMarker"},
      {"product 32", 32, 0, "ROVEARCDIMENSION", "AcDbMarker"},
      {"other product", 5, 0, "KVSARCDIMENSION", "AcDbMarker"},
      {"context flag bit 27", 2, KVS_CONTEXT_FLAG_27, "ARCDIMENSION", "AcDbMarker"},
  };
  // Each row sets product and flags before it registers, because the DXF name is fixed at
  // registration. Both classes are deleted at the end of the row; otherwise the cache would hand
  // the next row the old class with the old name. Rows 2 and 6 share product 2: with no flags the
  // name is TKVLARCDIMENSION, with bit 27 set it is the bare ARCDIMENSION.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kvs::gate::ResetProductDxfPrefix();
    kvs::testing::kvtyp::context().setProductCode(c.product);
    kvs::testing::kvtyp::context().setFlags(c.flags);
    AcRxClass* prefixed = RegisterModuleClass(ModuleClass::KvArcDimension);
    AcRxClass* literal = RegisterModuleClass(ModuleClass::AcDbMarker);
    ASSERT_NE(prefixed, nullptr);
    ASSERT_NE(literal, nullptr);
    EXPECT_EQ(Text(prefixed->dxfName()), c.prefixed);
    EXPECT_EQ(Text(literal->dxfName()), c.literal);
    DeleteModuleClass(ModuleClass::KvArcDimension);
    DeleteModuleClass(ModuleClass::AcDbMarker);
    EXPECT_EQ(acrxFindAcRxClass(u"KvArcDimension"), nullptr);
  }
}

TEST_F(ModuleClassesTest, ARoutineRegistersOnceAndItsCacheFollowsTheClass) {
  kvs::testing::journal("host.classes").clear();
  AcRxClass* const first = RegisterModuleClass(ModuleClass::KVSHLPrimitive);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RegisterModuleClass(ModuleClass::KVSHLPrimitive), first) << "the cache is set: nothing registered";
  EXPECT_EQ(ModuleClassDesc(ModuleClass::KVSHLPrimitive), first);
  EXPECT_EQ(kvs::testing::journal("host.classes").size(), 1u);

  // Deleting clears the cache, so the routine registers afresh and desc answers the new class.
  DeleteModuleClass(ModuleClass::KVSHLPrimitive);
  EXPECT_EQ(ModuleClassDesc(ModuleClass::KVSHLPrimitive), nullptr);
  AcRxClass* const second = RegisterModuleClass(ModuleClass::KVSHLPrimitive);
  ASSERT_NE(second, nullptr);
  // The deleted class is compared by address here and not read, as the pointer is no longer valid.
  EXPECT_NE(second, first);
  EXPECT_EQ(ModuleClassDesc(ModuleClass::KVSHLPrimitive), second);

  // The extension rows register through their own components.
  EXPECT_EQ(RegisterModuleClass(ModuleClass::KvRxObjectExtension), nullptr);
  // A null answer means that the routine made no class, which the dictionary lookup by name
  // confirms.
  EXPECT_EQ(RegisterModuleClass(ModuleClass::CKvMultiModesGripPE), nullptr);
  EXPECT_EQ(acrxFindAcRxClass(u"CKvMultiModesGripPE"), nullptr);
}

TEST_F(ModuleClassesTest, KvsDbObjectsCacheReadsTheClassDictionaryUntilTheClassExists) {
  EXPECT_EQ(kvsDbObject::desc(), nullptr);
  AcRxClass* const made = kvsDbObject::rxInit();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(kvsDbObject::desc(), made);
  // The parent pointer is filled in by the hierarchy rebuild, not by the registration itself.
  EXPECT_EQ(made->myParent(), acrxFindAcRxClass(u"AcDbCurve")) << "rxInit rebuilds the hierarchy";
  kvsDbObject plain;
  EXPECT_EQ(plain.isA(), made);
  // The cast climbs from isA through the parents, so it depends on both the cached class and its
  // link to AcDbCurve.
  EXPECT_NE(AcDbCurve::cast(&plain), nullptr);
}

}  // namespace KVS_UNITY_ID
}  // namespace
