// Tests of class registration through the constructor pool: the pool itself, the fields of a new host
// class by product, refusals that change nothing, the pool running out, and the objects each slot makes.
#include "GateUtils/ProductDxfPrefix.h"
#include "NativeGateFixture.h"
#include "kvsBaseObject/kvsDbObject.h"
#include "kvsBaseObject/NewDbObjectForClass.h"
#include "kvsBaseObject/ObjectConstructors.h"

#include <Host/AcRx.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <Windows/Strings.h>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::NativeGateTest;

// The same number gives the same id, which the duplicate case below relies on; a test picks a new
// number for a new class.
GUID ClassId(std::uint32_t number) { return KvsPlatformGuid(number, 0x7E57); }

// A null name becomes "(null)", so a class without a name fails the comparison with readable text
// instead of reading through null.
std::string Name(const ACHAR* text) { return text ? kvs::standin::ToUtf8(text) : "(null)"; }

// The number of slots without a class.
int FreeSlots() {
  int free = 0;
  // The map is keyed by slot, with the bound class as the value. A free slot is an entry whose
  // class is null, so the number of entries stays the same while this count drops.
  KVSPOSITION position = gAcConstructorClasses.GetStartPosition();
  while (position) {
    void* slot = nullptr;
    AcRxClass* bound = nullptr;
    gAcConstructorClasses.GetNextAssoc(position, slot, bound);
    if (!bound) ++free;
  }
  return free;
}

// The objects made here are put in no database, so the test owns them and deletes them instead of
// closing them.
struct DeleteObject {
  void operator()(AcDbObject* object) const { delete object; }
};
using ObjectPtr = std::unique_ptr<AcDbObject, DeleteObject>;

// Class registration works on global state: the pool, the id map, the class dictionary and the
// product prefix. The fixture therefore resets the prefix on both sides of a test and unregisters
// the classes before the base fixture goes down.
class GateClassesTest : public NativeGateTest {
 protected:
  void SetUp() override {
    NativeGateTest::SetUp();
    kvsDbObject::rxInit();
    kvs::gate::ResetProductDxfPrefix();
    // This is the name the registration test expects back from appName().
    kvs::testing::kvtyp::context().setName(5, u"KvApp");
  }
  void TearDown() override {
    UnregisterDatabaseClasses();
    kvs::gate::ResetProductDxfPrefix();
    NativeGateTest::TearDown();
  }
  // The number of classes in the class dictionary.
  static Adesk::UInt32 ClassCount() { return acrxClassDictionary->numEntries(); }
};

TEST_F(GateClassesTest, ThePoolHoldsDistinctFreeSlotsFromTheAttach) {
  // The set drops duplicates, so a size of 768 proves that no two indexes share a constructor.
  std::set<AcRxPseudoConstructor> slots;
  for (std::size_t i = 0; i < kConstructorSlotCount; ++i) slots.insert(ConstructorSlot(i));
  EXPECT_EQ(slots.size(), 768u);
  EXPECT_EQ(slots.count(nullptr), 0u);
  // Valid indexes run from 0 to 767; 768 is the first one past the end and answers null.
  EXPECT_EQ(ConstructorSlot(768), nullptr);
  EXPECT_EQ(gAcConstructorClasses.GetCount(), 768);
  EXPECT_EQ(FreeSlots(), 768);
  for (AcRxPseudoConstructor slot : slots) EXPECT_TRUE(gAcConstructorClasses.Contains(reinterpret_cast<void*>(slot)));
  EXPECT_TRUE(gAcObjectConstructors.IsEmpty());
}

// The class name is the prefix plus the given name, with kvsDbObject as the prefix when none is
// passed. The DXF name takes its prefix from the product or the context flag instead, so passing
// u"Bar" with product 1 gives BarFoo but still KVSFOO.
TEST_F(GateClassesTest, ANewClassTakesTheProductPrefixAndTheModuleConstants) {
  const struct {
    const char* name;
    std::int32_t product;
    DWORD flags;
    const WCHAR* prefix;
    const char* className;
    const char* dxfName;
  } cases[] = {
      {"product 1", 1, 0, nullptr, "kvsDbObjectFoo", "KVSFOO"},
      {"product 2", 2, 0, nullptr, "kvsDbObjectFoo", "TKVLFOO"},
      {"product 8", 8, 0, nullptr, "kvsDbObjectFoo", "ROVEFOO"},
      {"product 32", 32, 0, nullptr, "kvsDbObjectFoo", "ROVEFOO"},
      {"context flag bit 27", 1, KVS_CONTEXT_FLAG_27, nullptr, "kvsDbObjectFoo", "FOO"},
      {"own prefix", 1, 0, u"Bar", "BarFoo", "KVSFOO"},
  };
  std::uint32_t number = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The prefix is reset before each change of product, so that no case sees the one from the
    // case before.
    kvs::gate::ResetProductDxfPrefix();
    kvs::testing::kvtyp::context().setProductCode(c.product);
    kvs::testing::kvtyp::context().setFlags(c.flags);
    const GUID id = ClassId(++number);
    ASSERT_EQ(m_gate.registerDatabaseClass(id, u"Foo", c.prefix), S_OK);
    AcRxClass* made = acrxFindAcRxClass(kvs::standin::FromUtf8(c.className).c_str());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Name(made->dxfName()), c.dxfName);
    EXPECT_EQ(Name(made->appName()), "KvApp");
    EXPECT_EQ(made->proxyFlags(), 893);
    int version = 0, maintenance = 0;
    made->getClassVersion(version, maintenance);
    EXPECT_EQ(version, 33);
    EXPECT_EQ(maintenance, 174);
    // The class and the id lead to the same slot: the host creates through the class, the gate
    // through the id.
    EXPECT_EQ(made->constructor(), ConstructorSlotOf(id));
    EXPECT_EQ(FreeSlots(), 767);

    // The class id's objects report the bound class; they are kinds of kvsDbObject only once the
    // hierarchy is rebuilt, since the host links a new class to its parent then.
    ObjectPtr before(NewDbObjectForClass(id));
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->isA(), made);
    EXPECT_EQ(made->myParent(), nullptr);
    EXPECT_FALSE(before->isKindOf(kvsDbObject::desc()));
    EXPECT_EQ(kvsDbObject::cast(before.get()), nullptr);
    acrxBuildClassHierarchy();
    EXPECT_EQ(made->myParent(), kvsDbObject::desc());
    ObjectPtr after(AcDbObject::cast(made->create()));
    // Both objects must go before the classes are unregistered, because isA() answers a class that
    // unregistering deletes.
    before.reset();
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->isA(), made) << "the slot itself stamps its class";
    EXPECT_NE(kvsDbObject::cast(after.get()), nullptr);
    after.reset();
    // Five of the cases register kvsDbObjectFoo, and a name still in the dictionary would be
    // refused, so each case clears its class.
    UnregisterDatabaseClasses();
    EXPECT_EQ(acrxFindAcRxClass(kvs::standin::FromUtf8(c.className).c_str()), nullptr);
  }
}

// One accepted class sets the baseline of one id and 767 free slots, which must hold after each
// refusal. The expected log text names the condition that failed, so a case can't pass by being
// refused for another reason. The repeated id, for example, comes with the unused name Other,
// which leaves the id as the only conflict.
TEST_F(GateClassesTest, RefusalsChangeNothing) {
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
      {"same class id again", ClassId(1), u"Other", nullptr, "gAcObjectConstructors.Exist(iid)"},
      {"second id with the same name", ClassId(2), u"Foo", nullptr,
       "((AcRxDictionary*)acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY))->at(stAcName)"},
      {"a host class of that name", ClassId(2), u"Line", u"AcDb",
       "((AcRxDictionary*)acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY))->at(stAcName)"},
  };
  const Adesk::UInt32 classes = ClassCount();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = m_monitor.texts().size();
    EXPECT_EQ(m_gate.registerDatabaseClass(c.id, c.part, c.prefix), E_INVALIDARG);
    const auto texts = m_monitor.texts();
    // Exactly one message per refusal: the first failed check ends the call. The code in it,
    // 80070057, is E_INVALIDARG.
    ASSERT_EQ(texts.size(), before + 1);
    EXPECT_EQ(kvs::standin::ToUtf8(texts.back()), std::string("ERROR(80070057) 'RETERRIF marco, expr: ") + c.line + " '");
    EXPECT_EQ(ClassCount(), classes);
    EXPECT_EQ(gAcObjectConstructors.GetCount(), 1);
    EXPECT_EQ(FreeSlots(), 767);
  }
  EXPECT_EQ(acrxFindAcRxClass(u"kvsDbObjectOther"), nullptr);

  // An empty or null name is refused before any map is consulted: also while no pool exists.
  DestroyConstructorPool();
  EXPECT_EQ(m_gate.registerDatabaseClass(ClassId(3), u"", nullptr), E_INVALIDARG);
  EXPECT_EQ(m_gate.registerDatabaseClass(ClassId(3), nullptr, nullptr), E_INVALIDARG);
  // A valid name gets past the argument checks, so the answer here is E_FAIL and not E_INVALIDARG.
  EXPECT_EQ(m_gate.registerDatabaseClass(ClassId(3), u"Free", nullptr), E_FAIL) << "no slot without a pool";
  // The pool is global, so it is made again for the teardown and the tests that follow.
  MakeConstructorPool();
}

TEST_F(GateClassesTest, The769thClassIsRefusedAndItsObjectsArePlain) {
  for (std::uint32_t number = 1; number <= 768; ++number) {
    const std::u16string name = u"C" + kvs::standin::FromUtf8(std::to_string(number));
    ASSERT_EQ(m_gate.registerDatabaseClass(ClassId(number), name.c_str(), nullptr), S_OK) << number;
  }
  EXPECT_EQ(FreeSlots(), 0);
  EXPECT_EQ(gAcObjectConstructors.GetCount(), 768);
  const Adesk::UInt32 classes = ClassCount();
  // The arguments are valid and only the slots have run out, hence E_FAIL, logged as 80004005. The
  // checks below show that neither a class nor an id is left behind.
  EXPECT_EQ(m_gate.registerDatabaseClass(ClassId(769), u"C769", nullptr), E_FAIL);
  EXPECT_TRUE(Logged("ERROR(80004005) 'RETERRIF marco, expr: pClass '"));
  EXPECT_EQ(ClassCount(), classes);
  EXPECT_FALSE(gAcObjectConstructors.Exist(ClassId(769)));

  // Neither the refused id nor one never registered makes anything but a plain kvsDbObject.
  for (const GUID& id : {ClassId(769), ClassId(5000)}) {
    ObjectPtr plain(NewDbObjectForClass(id));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->isA(), kvsDbObject::desc());
    // Without a bound class the object reports kvsDbObject's own descriptor from isA().
    EXPECT_EQ(static_cast<kvsDbObject*>(plain.get())->instanceClass(), nullptr);
  }
  ObjectPtr bound(NewDbObjectForClass(ClassId(768)));
  EXPECT_EQ(bound->isA(), acrxFindAcRxClass(u"kvsDbObjectC768"));

  // Unregistering deletes every bound class and frees every slot and id.
  bound.reset();
  UnregisterDatabaseClasses();
  EXPECT_EQ(FreeSlots(), 768);
  EXPECT_TRUE(gAcObjectConstructors.IsEmpty());
  EXPECT_EQ(acrxFindAcRxClass(u"kvsDbObjectC1"), nullptr);
  // The id refused above is accepted now, so the refusal left nothing that blocks it and the freed
  // slots can be used again.
  EXPECT_EQ(m_gate.registerDatabaseClass(ClassId(769), u"C769", nullptr), S_OK);
}

}  // namespace KVS_UNITY_ID
}  // namespace
