// Tests of the foreign entity: its property cache over the host's property palette, writes through
// it, covering, identity and query, its stream, and the automation object look-up.
#include <Host/AcAutomation.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbWipeout.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/OpmTesting.h>
#include <KvTyp/KvTypStream.h>
#include <Windows/Strings.h>
#include <Windows/Testing/ComTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EntCvt/CEntCvt.h"
#include "GateObjects/CKvUnknownEntity.h"
#include "KvDbEntityFixture.h"
#include "Managers/IdLinkMap.h"
#include "ObjectExtensionTesting.h"
#include "PropertyPaletteTesting.h"
#include "QueryInterfaceCheck.h"

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::IntegerValue;
using kvs::testing::gate::NewDynamicProperty;
using kvs::testing::gate::RealValue;
using kvs::testing::gate::ScriptedObjectExtension;
using kvs::testing::gate::TestDynamicProperty;
using kvs::testing::gate::TestDynamicPropertyBase;
using kvs::testing::gate::TestPropertyExtension;
using kvs::testing::gate::TestPropertySource;
using kvs::testing::gate::TextValue;
using ::testing::ElementsAre;

// Checks CKvUnknownEntity, a wrapper that shows the palette properties of a host entity its own
// code has no type for. The fixture attaches a wrapper to an owner entity, binds a host entity to
// that owner and offers scripted properties through a class manager and per-instance sources.
// Attaching marks the property cache m_props as stale, the first question fills it, and a
// successful write goes to the manager's property and rebuilds it. The extensions and sources are
// registered on host classes and registries that outlive a test, so the tear-down removes them and
// then checks that references, arrays and module locks are back where they started.
std::string Utf8(const KvsStringW& text) {
  return kvs::standin::ToUtf8(std::u16string(text.GetString()));
}

// A record as "name=value" (the value as the platform value's text), with "!" for a read-only one.
std::string RecordText(const KvAlienProperty& record) {
  KVSVariant value = record.value;
  return Utf8(record.name) + "=" + Utf8(KvsStringW(static_cast<const WCHAR*>(value))) +
         (record.readOnly ? "!" : "");
}

// The manager, its extension and the sources are members, not heap objects, so their lifetime does
// not follow their reference counts. The counts serve as a check: back at 1 at the end means the
// wrapper returned what it took.
class UnknownEntityTest : public kvs::testing::gate::KvDbEntityTest {
 protected:
  void SetUp() override {
    KvDbEntityTest::SetUp();
    // The class must be registered before the hierarchy is built, or it would not be linked into
    // the runtime class tree.
    newAcRxClass(u"KvRxObjectExtension", u"AcRxObject");
    acrxBuildClassHierarchy();
    // Taken before the wrapper is created, so that a lock still held after the wrapper is gone
    // shows in the tear-down.
    m_atlLocks = _pAtlModule->GetLockCount();
    m_document = kvs::testing::host::openDocument();
    ASSERT_NE(m_document, nullptr);
    kvs::testing::host::setDocumentWriteLocks(m_document, 1);
    m_wrapper = new CKvUnknownEntity;
    m_wrapper->attachTo(m_entity);
  }
  void TearDown() override {
    // The class descriptors live on after the test while the extensions belong to the fixture or
    // the test, so a registration left behind would point at a destroyed object. A class without
    // the extension is simply passed over.
    for (AcRxClass* aClass : {AcDbLine::desc(), AcDbCircle::desc(), AcDbWipeout::desc()}) {
      aClass->delX(OPMPropertyExtension::desc());
      aClass->delX(KvRxObjectExtension::desc());
    }
    for (const char16_t* name : m_sources) GET_OPM_PERINSTANCE_SOURCES()->RemovePropertySourceAPI(name);
    // Gives up the reference that the test got from NewDynamicProperty. Together with the cleared
    // lists and the released wrapper this lets the live count below reach 0.
    for (TestDynamicProperty* property : m_made) property->Release();
    m_propertyExtension.manager.properties.Clear();
    m_source.properties.Clear();
    m_otherSource.properties.Clear();
    // Released before the counts are compared, since the wrapper may hold references and a module
    // lock of its own.
    m_wrapper = nullptr;
    kvs::testing::host::setDocumentWriteLocks(m_document, 0);
    KvDbEntityTest::TearDown();
    EXPECT_EQ(TestDynamicPropertyBase::live, 0) << "every dynamic property released";
    EXPECT_EQ(_pAtlModule->GetLockCount(), m_atlLocks);
    EXPECT_EQ(m_propertyExtension.manager.refs, 1u);
    EXPECT_EQ(m_source.refs, 1u);
    EXPECT_EQ(kvs::testing::com::liveArrays(), 0u);
  }

  // A host entity of the document's drawing bound to the owner (host id and work id); its id.
  AcDbObjectId BindNew(AcDbEntity* entity) {
    AcDbObjectId id;
    EXPECT_EQ(m_document->database()->addAcDbObject(id, entity), Acad::eOk);
    // Closed before it is used, because the code under test opens the entity by its id, and for
    // write when it sets a property.
    entity->close();
    Bind(id);
    // The true argument makes a work id when the host id has none yet; with false the manager
    // would answer a null id.
    m_entity->m_ID = gIdsManager.getKvsIdByAcadId(id, true);
    return id;
  }
  AcDbObjectId BindLine() { return BindNew(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(2, 0, 0))); }

  // Runs fn with the host entity opened for read.
  template <class F>
  auto WithEntity(const AcDbObjectId& id, F fn) {
    AcDbObject* object = nullptr;
    EXPECT_EQ(acdbOpenObject(object, id, AcDb::kForRead), Acad::eOk);
    // The result is held so that the object can be closed before returning. This also means that
    // fn must return a value: a function returning void would not compile here.
    auto result = fn(AcDbEntity::cast(object));
    object->close();
    return result;
  }
  // The entity is open just for the duration of the call, so whatever the wrapper reads later it
  // must find again through its owner.
  HRESULT Attach(const AcDbObjectId& id, double* scale = nullptr) {
    return WithEntity(id, [&](AcDbEntity* entity) { return m_wrapper->attachHostEntity(entity, scale); });
  }
  // Calls the read directly, past the stale flag, so each call walks the manager and the sources
  // again and gives the walk's own result.
  HRESULT Read(const AcDbObjectId& id) {
    return WithEntity(id, [&](AcDbEntity* entity) { return m_wrapper->readProperties(entity); });
  }

  // A new property kept by the test (released at the end).
  TestDynamicProperty* Property(const std::u16string& name, const VARIANT& value) {
    TestDynamicProperty* made = NewDynamicProperty(name, value);
    m_made.push_back(made);
    return made;
  }
  // The class's manager lists the properties.
  void Manage(AcRxClass* aClass, std::initializer_list<IDynamicProperty*> properties) {
    // Properties are added to those already listed. A test that calls this again for the same
    // class clears the list and removes the extension first.
    for (IDynamicProperty* property : properties) m_propertyExtension.manager.properties.Add(property);
    aClass->addX(OPMPropertyExtension::desc(), &m_propertyExtension);
  }
  // The source, registered under the name, is read for the class.
  void AddSource(AcRxClass* aClass, const char16_t* name, TestPropertySource& source) {
    // A source takes two steps: it is registered under a name, and the name is put on the class.
    // One without the other leads to no properties, a case the failure test sets up.
    ASSERT_TRUE(GET_OPM_PERINSTANCE_SOURCES()->AddPropertySourceAPI(name, &source));
    GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(aClass)->AddObjectPropertySourceName(name);
    // Remembered so that the tear-down can take the source out of the registry.
    m_sources.push_back(name);
  }

  std::vector<std::string> Records() const {
    std::vector<std::string> texts;
    // Reads m_props directly and so causes no refresh, unlike Listed and Value, which ask the
    // wrapper and make it fill a stale cache.
    for (int i = 0; i < m_wrapper->m_props.GetSize(); ++i) texts.push_back(RecordText(m_wrapper->m_props[i]));
    return texts;
  }
  std::vector<std::string> Listed() {
    KvsArray<KvsStringW> names;
    EXPECT_EQ(m_wrapper->getProperties(names, 0), S_OK);
    std::vector<std::string> texts;
    for (int i = 0; i < names.GetSize(); ++i) texts.push_back(Utf8(names[i]));
    return texts;
  }
  std::string Value(const char16_t* name, HRESULT expected = S_OK) {
    // The value starts empty, so an expected failure that stores nothing gives back "".
    KVSVariant value;
    EXPECT_EQ(m_wrapper->getProperty(KvsStringW(name), 0, value), expected);
    return Utf8(KvsStringW(static_cast<const WCHAR*>(value)));
  }

  AcApDocument* m_document = nullptr;
  MObjPtr<CKvUnknownEntity> m_wrapper;
  TestPropertyExtension m_propertyExtension;
  TestPropertySource m_source, m_otherSource;
  std::vector<const char16_t*> m_sources;
  std::vector<TestDynamicProperty*> m_made;
  LONG m_atlLocks = 0;
};

// The cache: enabled properties of the manager in order (a failing enabled test counts as enabled), then
// those of the per-instance sources; names listed last first; the later of two records of a name wins.
TEST_F(UnknownEntityTest, CacheReadsTheManagerAndThePerInstanceSources) {
  const AcDbObjectId line = BindLine();
  BSTR handle = SysAllocString(u"1F");
  TestDynamicProperty* colour = Property(u"Colour", IntegerValue(VT_I4, 7));
  TestDynamicProperty* hidden = Property(u"Hidden", IntegerValue(VT_I4, 1));
  hidden->enabled = FALSE;
  TestDynamicProperty* length = Property(u"Length", RealValue(VT_R8, 2.5));
  length->enabledStatus = E_ACCESSDENIED;
  TestDynamicProperty* handleProperty = Property(u"Handle", TextValue(handle));
  handleProperty->readOnly = TRUE;
  // Freed before the cache is read, so the "1F" seen later comes from the property's own copy.
  SysFreeString(handle);
  Manage(AcDbLine::desc(), {colour, hidden, length, handleProperty});
  TestDynamicProperty* thickness = Property(u"Thickness", RealValue(VT_R4, 0.5));
  // Same name as the manager's Colour except for case, with another type and value. It gives the
  // cache two records of one name and shows which one a look-up finds.
  TestDynamicProperty* again = Property(u"colour", IntegerValue(VT_I2, 9));
  again->readOnly = TRUE;
  m_source.properties.Add(thickness);
  m_source.properties.Add(again);
  AddSource(AcDbLine::desc(), u"Extra", m_source);

  EXPECT_EQ(Attach(line), S_OK);
  EXPECT_TRUE(m_wrapper->m_propsDirty);
  EXPECT_EQ(m_wrapper->m_props.GetSize(), 0) << "attaching does not read";
  // This call fills the cache. The names come out last to first, so "colour", read last from the
  // source, leads and the manager's "Colour" ends the list. Hidden is left out, and Length is kept
  // although its enabled test fails.
  EXPECT_THAT(Listed(), ElementsAre("colour", "Thickness", "Handle", "Length", "Colour"));
  EXPECT_FALSE(m_wrapper->m_propsDirty);
  EXPECT_THAT(Records(), ElementsAre("Colour=7", "Length=2.5", "Handle=1F!", "Thickness=0.5", "colour=9!"));

  EXPECT_EQ(Value(u"COLOUR"), "9") << "the later record";
  KvPropertyInfo info;
  // These fields are filled in beforehand to show that getPropertyInfo leaves them alone.
  info.kind = 5;
  info.category = KvsStringW(u"kept");
  ASSERT_EQ(m_wrapper->getPropertyInfo(KvsStringW(u"Colour"), 0, info), S_OK);
  EXPECT_EQ(info.flags, 1u) << "the later record is read-only";
  EXPECT_EQ(Utf8(info.displayName), "colour");
  EXPECT_EQ(Utf8(info.description), "colour");
  EXPECT_EQ(info.kind, 5) << "nothing else touched";
  EXPECT_EQ(Utf8(info.category), "kept");
  // The manager's Colour could be written, but the name finds the later, read-only record, so the
  // write is refused before it reaches any property.
  EXPECT_EQ(m_wrapper->setProperty(KvsStringW(u"Colour"), 0, KVSVariant(std::int32_t{5})), E_INVALIDARG);
  EXPECT_EQ(colour->valueFor(line.asOldId()).lVal, 7) << "nothing written";

  // "Name" (any case) is the host class name when no record has it: never listed, no information.
  EXPECT_EQ(Value(u"nAmE"), "AcDbLine");
  EXPECT_EQ(m_wrapper->getPropertyInfo(KvsStringW(u"Name"), 0, info), E_FAIL);
  EXPECT_EQ(Value(u"Width", E_FAIL), "");
}

// Failures of the walks: a failing count stops before the sources; a failing property, source or
// array element is logged and the walk goes on; no extension or no manager leaves an empty cache.
TEST_F(UnknownEntityTest, CacheFailuresAreLoggedAndTheWalkGoesOn) {
  const AcDbObjectId line = BindLine();
  TestDynamicProperty* first = Property(u"First", IntegerValue(VT_I4, 1));
  TestDynamicProperty* second = Property(u"Second", IntegerValue(VT_I4, 2));
  Manage(AcDbLine::desc(), {first, second});
  m_source.properties.Add(Property(u"Sourced", IntegerValue(VT_I4, 3)));
  m_source.properties.Add(Property(u"Also", IntegerValue(VT_I4, 4)));
  // Its source will answer with an error, so Other must not appear in the cache.
  m_otherSource.properties.Add(Property(u"Other", IntegerValue(VT_I4, 5)));
  AddSource(AcDbLine::desc(), u"Failing", m_otherSource);
  AddSource(AcDbLine::desc(), u"Unregistered", m_source);
  // The name stays on the class while the registry no longer knows it, so the walk meets a name
  // without a source and has to pass over it.
  GET_OPM_PERINSTANCE_SOURCES()->RemovePropertySourceAPI(u"Unregistered");
  AddSource(AcDbLine::desc(), u"Extra", m_source);
  // Leaves out the name already removed, so the tear-down takes out just the two that are still
  // registered.
  m_sources = {u"Failing", u"Extra"};

  auto& manager = m_propertyExtension.manager;
  manager.countStatus = E_ACCESSDENIED;
  EXPECT_EQ(Read(line), E_ACCESSDENIED);
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:pPM.p->GetDynamicPropertyCount(&iCount) "));
  EXPECT_EQ(m_source.calls, 0) << "no per-instance read";
  EXPECT_TRUE(Records().empty());

  manager.countStatus = S_OK;
  // The first property now fails, so of the manager's two just Second is left.
  manager.failAt[0] = E_UNEXPECTED;
  m_otherSource.status = E_ACCESSDENIED;
  // With the lower bound at 1 the two elements sit at indexes 1 and 2. The walk starts at 0, logs
  // that failure and still reads both.
  m_source.lowerBound = 1;  // index 0 is outside: that element fails
  EXPECT_EQ(Read(line), S_OK);
  EXPECT_TRUE(Logged("ERRCONTINUE2 marco, expr:pPM.p->GetDynamicProperty(l, &pP) "));
  EXPECT_TRUE(Logged("ERRCONTINUE2 marco, expr:pPS->GetProperties(pEntUnk, &props) "));
  EXPECT_TRUE(Logged("ERRCONTINUE2 marco, expr:SafeArrayGetElement(props.parray, &n, &pUnk) "));
  EXPECT_THAT(Records(), ElementsAre("Second=2", "Sourced=3", "Also=4"));

  // The automation object fails: its failure, with what the manager gave.
  kvs::testing::faults().failAlways("host.automation.ObjectIdToObject",
                                    static_cast<std::int64_t>(E_ACCESSDENIED));
  // The manager is walked before the automation object is fetched, so Second is already in the
  // cache when this failure ends the read.
  EXPECT_EQ(Read(line), E_ACCESSDENIED);
  EXPECT_TRUE(Logged("ERRRET2 marco, expr:GetAcDbObjectIUnknown(pEnt, &pEntUnk) "));
  EXPECT_THAT(Records(), ElementsAre("Second=2"));
  kvs::testing::faults().clear();

  // The names refused or not an array, or no per-instance factory or sources object: the manager's only.
  for (auto answer : {kvs::testing::host::ObjectSourceNamesAnswer::Refuse,
                      kvs::testing::host::ObjectSourceNamesAnswer::NotAnArray}) {
    kvs::testing::host::setObjectSourceNamesAnswer(answer);
    EXPECT_EQ(Read(line), S_OK);
    EXPECT_THAT(Records(), ElementsAre("Second=2"));
  }
  kvs::testing::host::setObjectSourceNamesAnswer(kvs::testing::host::ObjectSourceNamesAnswer::Names);
  AcDbDatabase::desc()->delX(OPMPerInstancePropertyExtensionFactory::desc());
  EXPECT_EQ(Read(line), S_OK);
  EXPECT_THAT(Records(), ElementsAre("Second=2"));

  m_propertyExtension.hasManager = false;
  // The read before this one left Second in the cache. An empty list now shows that old records
  // are dropped even when there is nothing to read, and S_FALSE sets this case apart from a
  // failure.
  EXPECT_EQ(Read(line), S_FALSE);
  EXPECT_TRUE(Records().empty());
  AcDbLine::desc()->delX(OPMPropertyExtension::desc());
  EXPECT_EQ(Read(line), S_FALSE);
  EXPECT_TRUE(Records().empty());
}

// One property: every VARIANT kind the platform value takes, and what the value read answers.
TEST_F(UnknownEntityTest, DynamicPropertyValuesByKind) {
  const AcDbObjectId line = BindLine();
  BSTR text = SysAllocString(u"abc");
  struct Row {
    const char* what;
    VARIANT value;
    HRESULT expected;
    std::int32_t type;
    std::string shown;
  };
  const Row rows[] = {
      {"VT_I1 -1", IntegerValue(VT_I1, -1), S_OK, KVSVariant::kKvsInt, "-1"},
      {"VT_UI1 255", IntegerValue(VT_UI1, 255), S_OK, KVSVariant::kKvsInt, "255"},
      {"VT_I2 -2", IntegerValue(VT_I2, -2), S_OK, KVSVariant::kKvsInt, "-2"},
      {"VT_UI2 65535", IntegerValue(VT_UI2, 65535), S_OK, KVSVariant::kKvsInt, "65535"},
      {"VT_I4", IntegerValue(VT_I4, -70000), S_OK, KVSVariant::kKvsInt, "-70000"},
      {"VT_UI4", IntegerValue(VT_UI4, 70000), S_OK, KVSVariant::kKvsInt, "70000"},
      {"VT_INT", IntegerValue(VT_INT, 12), S_OK, KVSVariant::kKvsInt, "12"},
      {"VT_UINT", IntegerValue(VT_UINT, 13), S_OK, KVSVariant::kKvsInt, "13"},
      {"VT_R4 widened", RealValue(VT_R4, 0.1), S_OK, KVSVariant::kKvsReal, "0.1"},
      {"VT_R8", RealValue(VT_R8, 1.25), S_OK, KVSVariant::kKvsReal, "1.25"},
      {"VT_BSTR", TextValue(text), S_OK, KVSVariant::kKvsString, "abc"},
      {"VT_BOOL", IntegerValue(VT_BOOL, VARIANT_TRUE), S_OK, KVSVariant::kKvsBool, "1"},
      {"null BSTR", TextValue(nullptr), E_FAIL, KVSVariant::kKvsEmpty, ""},
      {"VT_EMPTY", IntegerValue(VT_EMPTY, 0), E_FAIL, KVSVariant::kKvsEmpty, ""},
  };
  WithEntity(line, [&](AcDbEntity* entity) {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.what);
      TestDynamicProperty* property = Property(u"P", row.value);
      KvAlienProperty record;
      // The old text shows whether the value was touched: the null string and the empty kind clear
      // it and fail, while a failed value read further down leaves it in place.
      record.value = KvsStringW(u"old");
      EXPECT_EQ(m_wrapper->readDynamicProperty(entity, property, record), row.expected);
      // The name is filled in even in the rows where the value cannot be converted.
      EXPECT_EQ(Utf8(record.name), "P");
      EXPECT_EQ(record.value.GetType(), row.type);
      EXPECT_EQ(Utf8(KvsStringW(static_cast<const WCHAR*>(record.value))), row.shown);
      if (row.type == KVSVariant::kKvsReal) {
        // Widening the float 0.1f gives a double slightly above 0.1, so the exact comparison uses
        // double{0.1f}, although the text still reads "0.1".
        EXPECT_EQ(static_cast<double>(record.value), row.value.vt == VT_R4 ? double{0.1f} : 1.25);
      }
    }
    // A value read answering S_FALSE or a failure comes back as it is; the value stays.
    for (HRESULT status : {S_FALSE, E_ACCESSDENIED}) {
      TestDynamicProperty* property = Property(u"Q", IntegerValue(VT_I4, 1));
      property->valueStatus = status;
      KvAlienProperty record;
      record.value = KvsStringW(u"old");
      EXPECT_EQ(m_wrapper->readDynamicProperty(entity, property, record), status);
      EXPECT_EQ(Utf8(KvsStringW(static_cast<const WCHAR*>(record.value))), "old");
    }
    TestDynamicProperty* unnamed = Property(u"R", IntegerValue(VT_I4, 1));
    unnamed->nameStatus = E_ACCESSDENIED;
    unnamed->readOnly = TRUE;
    KvAlienProperty record;
    EXPECT_EQ(m_wrapper->readDynamicProperty(entity, unnamed, record), E_ACCESSDENIED);
    EXPECT_TRUE(Logged("ERRRET2 marco, expr:pDP->GetDisplayName(&bstr) "));
    // Set although the name failed, so the read-only flag is read before the name.
    EXPECT_TRUE(record.readOnly);
    EXPECT_EQ(m_wrapper->readDynamicProperty(entity, nullptr, record), E_INVALIDARG);
    EXPECT_TRUE(Logged("RETERRIF marco, expr: !pEnt || !pDP "));
    // WithEntity keeps the function's result, so the lambda has to return something; the number
    // itself is not used.
    return 0;
  });
  SysFreeString(text);
}

// Writes: the property's current kind decides what the value must be and what is stored; a success
// rebuilds the cache, a failure answers its code.
TEST_F(UnknownEntityTest, SetPropertyKeepsThePropertysKind) {
  const AcDbObjectId line = BindLine();
  BSTR old = SysAllocString(u"old");
  struct Row {
    const char* what;
    VARIANT current;
    KVSVariant value;
    HRESULT expected;
    // Called for the rows that expect S_OK, with the VARIANT the property holds after the write.
    std::function<void(const VARIANT&)> check;
    VARTYPE kindAtWrite = VT_EMPTY;  // the property's kind after the cache was read, when it changes
  };
  const auto unchanged = [](const VARIANT&) {};
  // An integer is cut to the width of the property's kind, with no range check. 0x1FF keeps its
  // low byte 0xFF, which is -1 as a signed byte; 0x12345 keeps 0x2345; -1 becomes 65535 in an
  // unsigned 16-bit kind. Between integer, real and boolean there is no conversion, so 2.0 into
  // VT_I4 and 1 into VT_BOOL are refused.
  const Row rows[] = {
      {"int into VT_I1", IntegerValue(VT_I1, 0), KVSVariant(std::int32_t{0x1FF}), S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.cVal, -1); }},
      {"int into VT_UI1", IntegerValue(VT_UI1, 0), KVSVariant(std::int32_t{0x1FE}), S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.bVal, 0xFE); }},
      {"int into VT_I2", IntegerValue(VT_I2, 0), KVSVariant(std::int32_t{0x12345}), S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.iVal, 0x2345); }},
      {"int into VT_UI2", IntegerValue(VT_UI2, 0), KVSVariant(std::int32_t{-1}), S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.uiVal, 65535); }},
      {"int into VT_I4", IntegerValue(VT_I4, 0), KVSVariant(std::int32_t{-70000}), S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.lVal, -70000); }},
      {"real into VT_R4", RealValue(VT_R4, 0), KVSVariant(0.1), S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.fltVal, 0.1f); }},
      {"real into VT_R8", RealValue(VT_R8, 0), KVSVariant(0.1), S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.dblVal, 0.1); }},
      {"string into VT_BSTR", TextValue(old), KVSVariant(KvsStringW(u"new")), S_OK,
       [](const VARIANT& v) { EXPECT_EQ(std::u16string(v.bstrVal), u"new"); }},
      {"true into VT_BOOL", IntegerValue(VT_BOOL, 0), KVSVariant(true), S_OK,
       [](const VARIANT& v) { EXPECT_EQ(v.boolVal, VARIANT_TRUE); }},
      {"real into VT_I4", IntegerValue(VT_I4, 3), KVSVariant(2.0), E_INVALIDARG, unchanged},
      {"int into VT_BOOL", IntegerValue(VT_BOOL, 0), KVSVariant(std::int32_t{1}), E_INVALIDARG, unchanged},
      {"kind not written", IntegerValue(VT_I4, 3), KVSVariant(std::int32_t{1}), E_INVALIDARG, unchanged,
       VT_USERDEFINED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row starts with a manager that lists just its own property, so the old list and the old
    // extension have to go first.
    m_propertyExtension.manager.properties.Clear();
    AcDbLine::desc()->delX(OPMPropertyExtension::desc());
    TestDynamicProperty* property = Property(u"Value", row.current);
    Manage(AcDbLine::desc(), {property});
    ASSERT_EQ(Attach(line), S_OK);
    // Forces the cache to be read now. In the last row the property changes its kind afterwards,
    // so the record found and the kind met at the write differ.
    ASSERT_THAT(Listed(), ElementsAre("Value"));
    if (row.kindAtWrite != VT_EMPTY) property->defaultValue = IntegerValue(row.kindAtWrite, 3);
    // The length of the journal before the write; a refused write must leave it unchanged.
    const std::size_t writes = kvs::testing::journal("host.opm").size();
    // The spelling differs from "Value" on purpose: names are matched without regard to case on
    // writes as well.
    EXPECT_EQ(m_wrapper->setProperty(KvsStringW(u"vALUE"), 0, row.value), row.expected);
    const VARIANT& stored = property->valueFor(line.asOldId());
    EXPECT_EQ(stored.vt, row.kindAtWrite != VT_EMPTY ? row.kindAtWrite : row.current.vt)
        << "the kind is kept";
    if (row.expected == S_OK) {
      row.check(stored);
      KVSVariant cached;
      EXPECT_EQ(m_wrapper->getProperty(KvsStringW(u"Value"), 0, cached), S_OK);
      // One record, not two, shows that the rebuild empties the cache before it reads.
      EXPECT_EQ(Records().size(), 1u) << "the cache was rebuilt";
    } else {
      EXPECT_EQ(kvs::testing::journal("host.opm").size(), writes) << "nothing written";
    }
  }
  SysFreeString(old);

  // The cache after a write holds the value written; a failing write answers its code and keeps the
  // cache as it was.
  m_propertyExtension.manager.properties.Clear();
  AcDbLine::desc()->delX(OPMPropertyExtension::desc());
  TestDynamicProperty* width = Property(u"Width", RealValue(VT_R8, 1.0));
  TestDynamicProperty* locked = Property(u"Locked", IntegerValue(VT_I4, 1));
  locked->readOnly = TRUE;
  Manage(AcDbLine::desc(), {width, locked});
  ASSERT_EQ(Attach(line), S_OK);
  EXPECT_EQ(m_wrapper->setProperty(KvsStringW(u"Width"), 0, KVSVariant(4.5)), S_OK);
  EXPECT_EQ(Value(u"Width"), "4.5");
  // The property now refuses the write of 6.0. Its code must reach the caller, and the cached 4.5
  // must stay.
  width->writeStatus = E_ACCESSDENIED;
  EXPECT_EQ(m_wrapper->setProperty(KvsStringW(u"Width"), 0, KVSVariant(6.0)), E_ACCESSDENIED);
  EXPECT_EQ(Value(u"Width"), "4.5");

  // Read-only and unknown names open nothing; neither does a wrapper without an owner.
  kvs::testing::host::failOpen(line, Acad::eWasOpenForWrite);
  EXPECT_EQ(m_wrapper->setProperty(KvsStringW(u"Locked"), 0, KVSVariant(std::int32_t{0})), E_INVALIDARG);
  EXPECT_EQ(m_wrapper->setProperty(KvsStringW(u"Missing"), 0, KVSVariant(std::int32_t{0})), E_INVALIDARG);
  EXPECT_EQ(m_wrapper->setProperty(KvsStringW(u"Width"), 0, KVSVariant(1.0)), E_FAIL) << "the open fails";
  kvs::testing::faults().clear();
  // Without an owner there is no host entity to find, so even a known, writable name fails.
  m_wrapper->attachTo(nullptr);
  EXPECT_EQ(m_wrapper->setProperty(KvsStringW(u"Width"), 0, KVSVariant(1.0)), E_FAIL);
  m_wrapper->attachTo(m_entity);
}

// A record a per-instance source gave has no manager property to write through: E_FAIL, nothing
// written, the cache kept.
TEST_F(UnknownEntityTest, SetPropertyOfASourcedRecordFails) {
  const AcDbObjectId line = BindLine();
  Manage(AcDbLine::desc(), {Property(u"Own", IntegerValue(VT_I4, 1))});
  TestDynamicProperty* sourced = Property(u"Sourced", IntegerValue(VT_I4, 2));
  m_source.properties.Add(sourced);
  AddSource(AcDbLine::desc(), u"Extra", m_source);
  ASSERT_EQ(Attach(line), S_OK);
  // The record is in the cache and writable, so the call passes the name check and fails when it
  // finds no manager property of that name.
  EXPECT_EQ(m_wrapper->setProperty(KvsStringW(u"Sourced"), 0, KVSVariant(std::int32_t{5})), E_FAIL);
  EXPECT_EQ(sourced->valueFor(line.asOldId()).lVal, 2);
  EXPECT_THAT(Records(), ElementsAre("Own=1", "Sourced=2"));
}

// Attaching takes the class name and id and the covering an extension reports; the linetype scale
// comes from the extension or the entity.
TEST_F(UnknownEntityTest, AttachTakesCoveringAndLinetypeScale) {
  const AcDbObjectId line = BindLine();
  // Added by hand and not through BindNew, which would make it the owner's entity and give it a
  // work id. The attach below has to make that id itself.
  auto* covered = new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0);
  AcDbObjectId circle;
  ASSERT_EQ(m_document->database()->addAcDbObject(circle, covered), Acad::eOk);
  covered->close();
  ASSERT_TRUE(gIdsManager.getKvsIdByAcadId(circle, false).isNull()) << "not linked yet";

  // No extension: flags 0, no IKvCdEntity, the entity's own scale.
  double scale = 0;
  EXPECT_EQ(Attach(line, &scale), S_OK);
  EXPECT_EQ(Utf8(m_wrapper->m_className), "AcDbLine");
  EXPECT_EQ(m_wrapper->m_classGuid,
            WithEntity(line, [](AcDbEntity* e) { return CEntCvt::QueryObjectClassID(e); }));
  EXPECT_EQ(m_wrapper->entityFlags(), 0u);
  EXPECT_EQ(scale, 1.0);
  // Starts as a non-null pointer so that the check below proves a refused query clears it.
  void* part = &part;
  EXPECT_EQ(m_wrapper->QueryInterface(IID_IKvCdEntity, &part), E_FAIL);
  EXPECT_EQ(part, nullptr);
  EXPECT_FALSE(m_wrapper->isKindOf(IID_IKvCdEntity));
  EXPECT_EQ(m_wrapper->updateCovering(), E_NOTIMPL);

  ScriptedObjectExtension extension;
  extension.covering = true;
  extension.coveredIds = {circle};
  extension.hasScale = true;
  extension.scale = 3.5;
  AcDbLine::desc()->addX(KvRxObjectExtension::desc(), &extension);
  EXPECT_EQ(Attach(line, &scale), S_OK);
  EXPECT_EQ(m_wrapper->entityFlags(), 0x44u);
  EXPECT_EQ(scale, 3.5);
  ASSERT_EQ(m_wrapper->m_coveredIds.GetSize(), 1);
  // The look-up with false makes no id, so a match means that attaching had already created it for
  // the covered circle.
  EXPECT_EQ(m_wrapper->m_coveredIds[0], gIdsManager.getKvsIdByAcadId(circle, false)) << "a work id made";
  ASSERT_EQ(m_wrapper->QueryInterface(IID_IKvCdEntity, &part), S_OK);
  EXPECT_EQ(part, static_cast<IKvCdEntity*>(m_wrapper.p));
  static_cast<IKvCdEntity*>(part)->Release();
  EXPECT_TRUE(m_wrapper->isKindOf(IID_IKvCdEntity));

  // Back to the host: the covered host ids; the extension's refusal is E_FAIL.
  EXPECT_EQ(m_wrapper->updateCovering(), S_OK);
  EXPECT_THAT(extension.setIds, ElementsAre(circle));
  extension.setAnswer = false;
  EXPECT_EQ(m_wrapper->updateCovering(), E_FAIL);

  // Not covering: flags 0, the list kept; without a scale of its own the entity's.
  extension.covering = false;
  // Emptied to show that the wrapper keeps its earlier list of one id when the extension no longer
  // covers.
  extension.coveredIds.clear();
  extension.hasScale = false;
  // Reset so that a write would show. The value stays 0.0 because, once an extension is present,
  // the entity's own scale of 1.0 is not used in its place.
  scale = 0;
  EXPECT_EQ(Attach(line, &scale), S_OK);
  EXPECT_EQ(m_wrapper->entityFlags(), 0u);
  EXPECT_EQ(m_wrapper->m_coveredIds.GetSize(), 1) << "kept";
  EXPECT_EQ(scale, 0.0) << "an extension without a scale of its own leaves it";
}

// The covering outline is a wipeout's clip boundary; any other entity has none.
TEST_F(UnknownEntityTest, CoveringGeometryOfAWipeoutOnly) {
  auto* made = new AcDbWipeout;
  ASSERT_TRUE(made->setOrientation(AcGePoint3d(1, 1, 0), AcGeVector3d(4, 0, 0), AcGeVector3d(0, 4, 0)));
  AcGePoint2dArray corners;
  corners.append(AcGePoint2d(0, 0));
  // For a rectangular boundary two opposite corners are enough.
  corners.append(AcGePoint2d(1, 0.5));
  ASSERT_EQ(made->setClipBoundary(AcDbRasterImage::kRect, corners), Acad::eOk);
  const AcDbObjectId wipeout = BindNew(made);
  ASSERT_EQ(Attach(wipeout), S_OK);
  // No record is called Name here, so the answer is the host class name, whatever the case of the
  // request.
  EXPECT_EQ(Value(u"NAME"), "AcDbWipeout");
  kvsGeomEntArray items;
  EXPECT_EQ(m_wrapper->getCoveringGeometry(items), S_OK);
  ASSERT_EQ(items.GetSize(), 1);
  EXPECT_EQ(items[0].geometryType(), KvsEntityGeometry::kHatch);

  // Binds the owner to a circle without attaching the wrapper again. The failure shows that the
  // outline is looked up through the owner's current host entity, not remembered from Attach.
  BindNew(new AcDbCircle(AcGePoint3d(0, 0, 0), AcGeVector3d::kZAxis, 1.0));
  EXPECT_EQ(m_wrapper->getCoveringGeometry(items), E_FAIL);
  // The array still holds the hatch from the call before, so a failure neither adds to it nor
  // empties it.
  EXPECT_EQ(items.GetSize(), 1) << "nothing appended";
}

// Identity and query: the own id gives the add operation's part, the stored class id the object, the
// covering interface only with a covering flag; every answer adds one reference.
TEST_F(UnknownEntityTest, IdentityAndQuery) {
  // Nothing is attached yet, so there is no stored class id and the wrapper answers with its fixed
  // interface id.
  EXPECT_EQ(*m_wrapper->getTypeID(), IID_IKvAlienEntity) << "while the class id is null";
  const AcDbObjectId line = BindLine();
  ASSERT_EQ(Attach(line), S_OK);
  EXPECT_EQ(*m_wrapper->getTypeID(), m_wrapper->m_classGuid);
  EXPECT_TRUE(m_wrapper->isKindOf(m_wrapper->m_classGuid));
  EXPECT_TRUE(m_wrapper->isKindOf(IID_IKvAlienEntity));
  EXPECT_EQ(*m_wrapper->getDbClassID(), IID_IKvDbEntity);

  // The path through IKvAlienEntity matters: the query for the stored class id must answer this
  // very pointer, and a path through another base could give a different address.
  IKvObject* object = static_cast<IKvAlienEntity*>(m_wrapper.p);
  kvs::testing::gate::ExpectQueryAnswers(object, {
      {"own id", IID_IKvAlienEntity2, static_cast<IKvAlienEntity2*>(m_wrapper.p)},
      {"stored class id", m_wrapper->m_classGuid, object},
      {"alien", IID_IKvAlienEntity, static_cast<IKvAlienEntity*>(m_wrapper.p)},
      {"entity, the shared step", IID_IKvEntity, static_cast<IKvEntity*>(m_wrapper.p)},
      {"unknown, the shared step", IID_IKvBlockRef, nullptr},
  });

  // The insertion point logs each time; adding to a document is refused silently.
  const std::size_t lines = MonitorLines().size();
  KvGePoint3d point(1, 2, 3);
  EXPECT_EQ(m_wrapper->getInsertPoint(point), E_NOTIMPL);
  EXPECT_EQ(m_wrapper->getInsertPoint(point), E_NOTIMPL);
  EXPECT_EQ(point, KvGePoint3d(1, 2, 3));
  EXPECT_EQ(m_wrapper->addToDocument(AcDbObjectId(), AcDbObjectId()), E_NOTIMPL);
  const std::vector<std::string> after = MonitorLines();
  // Two new lines for three calls: one for each getInsertPoint, none for addToDocument.
  ASSERT_EQ(after.size(), lines + 2);
  EXPECT_THAT(after[lines],
              ::testing::HasSubstr("Method IKvAlienEntity::getInsertPoint() is not implemented"));
}

// A copy stream carries the class name, the owner's geometry and the class id; another stream only the
// version block; a block whose first value is 0 reads only its end; a damaged block changes nothing.
TEST_F(UnknownEntityTest, StreamRoundTripOnACopyStream) {
  const AcDbObjectId line = BindLine();
  ASSERT_EQ(Attach(line), S_OK);
  auto stream = [](DWORD kind) {
    IKvsStream* made = nullptr;
    EXPECT_EQ(kvsCreateStream(&made, kind), S_OK);
    MObjPtr<IKvsStream> held;
    // Takes over the reference that kvsCreateStream handed out, without adding another, so the
    // stream goes away with its holder.
    held.Attach(made);
    return held;
  };

  MObjPtr<IKvsStream> copy = stream(KVS_STREAM_COPY);
  ASSERT_EQ(m_wrapper->write(copy), S_OK);
  MObjPtr<CKvUnknownEntity> back = new CKvUnknownEntity;
  MObjPtr<CKvDbEntity> owner = new CKvDbEntity;
  back->attachTo(owner);
  // Writing leaves the position at the end, so the stream has to be set back to its start before
  // it can be read.
  copy->resetRead();
  ASSERT_EQ(back->read(copy), S_OK);
  EXPECT_EQ(Utf8(back->m_className), "AcDbLine");
  EXPECT_EQ(back->m_classGuid, m_wrapper->m_classGuid);
  kvsGeomEntArray exploded;
  m_entity->explode(exploded);
  EXPECT_EQ(back->covering().GetSize(), exploded.GetSize());
  // Guards the comparison above, which two empty lists would also pass.
  EXPECT_GT(back->covering().GetSize(), 0);

  // Every truncation of the block: refused, nothing changed.
  const DWORD size = copy->getStreamDataSize();
  std::vector<BYTE> bytes(copy->getStreamData(), copy->getStreamData() + size);
  // Tries each length from 0 bytes up to one short of the full block; the full block was read
  // above. A fresh wrapper per cut makes certain that its empty fields come from this read alone.
  for (DWORD cut = 0; cut < size; ++cut) {
    SCOPED_TRACE(cut);
    MObjPtr<CKvUnknownEntity> damaged = new CKvUnknownEntity;
    damaged->attachTo(owner);
    MObjPtr<IKvsStream> part = stream(KVS_STREAM_COPY);
    part->setStreamRawData(bytes.data(), cut);
    EXPECT_TRUE(FAILED(damaged->read(part)));
    EXPECT_TRUE(damaged->m_className.IsEmpty());
    EXPECT_EQ(damaged->m_classGuid, GUID_NULL);
    // Class name, class id and geometry still empty at each cut mean that read keeps nothing until
    // it has the complete block, even when the name itself was intact.
    EXPECT_EQ(damaged->covering().GetSize(), 0);
  }
  // Every byte flipped: read whole or refused with nothing changed, never a crash.
  for (DWORD at = 0; at < size; ++at) {
    SCOPED_TRACE(at);
    std::vector<BYTE> flipped = bytes;
    // Inverts all eight bits of one byte, leaving the length of the block as it was.
    flipped[at] ^= 0xFF;
    MObjPtr<CKvUnknownEntity> damaged = new CKvUnknownEntity;
    damaged->attachTo(owner);
    MObjPtr<IKvsStream> part = stream(KVS_STREAM_COPY);
    part->setStreamRawData(flipped.data(), size);
    // Success is allowed here, since a changed byte in a text or a coordinate can still make a
    // readable block. The checks apply when the read is refused: then nothing may have been
    // stored.
    if (FAILED(damaged->read(part))) {
      EXPECT_TRUE(damaged->m_className.IsEmpty());
      EXPECT_EQ(damaged->m_classGuid, GUID_NULL);
      EXPECT_EQ(damaged->covering().GetSize(), 0);
    }
  }
  // Local objects are destroyed in reverse order, owner before back, so the link between them is
  // cut first.
  back->attachTo(nullptr);

  MObjPtr<IKvsStream> plain = stream(KVS_STREAM_MEMORY);
  ASSERT_EQ(m_wrapper->write(plain), S_OK);
  MObjPtr<CKvUnknownEntity> other = new CKvUnknownEntity;
  plain->resetRead();
  ASSERT_EQ(other->read(plain), S_OK);
  EXPECT_TRUE(other->m_className.IsEmpty());
  // Nothing left over means that the reader consumes exactly what the writer put in this kind of
  // stream.
  EXPECT_EQ(plain->getRemainingSize(), 0u);

  MObjPtr<IKvsStream> zero = stream(KVS_STREAM_COPY);
  zero->putVersion(0, 0, 1);
  // Written to stand between the first value and the block end; the reader must skip it and still
  // finish at the end of the stream.
  zero->writeString(u"Ignored");
  zero->writeVersionBlockEnd();
  zero->resetRead();
  ASSERT_EQ(other->read(zero), S_OK);
  EXPECT_TRUE(other->m_className.IsEmpty()) << "only the block end is read";
  EXPECT_EQ(zero->getRemainingSize(), 0u);
}

// The original cache is the owner's geometry; without an owner entity, E_FAIL.
TEST_F(UnknownEntityTest, OriginalCacheFromTheOwnersGeometry) {
  BindLine();
  kvsGeomEntArray exploded;
  const HRESULT answer = m_entity->explode(exploded);
  // A left-over item makes the size check below tell a replaced cache from one that was merely
  // added to.
  m_wrapper->m_2dOriginalCache.Add(KvsEntityGeometry());
  EXPECT_EQ(m_wrapper->updateOriginalCache(), answer) << "the owner's answer";
  EXPECT_EQ(m_wrapper->m_2dOriginalCache.GetSize(), exploded.GetSize());
  // This wrapper was never attached to an owner, so it has no geometry to take.
  MObjPtr<CKvUnknownEntity> lone = new CKvUnknownEntity;
  EXPECT_EQ(lone->updateOriginalCache(), E_FAIL);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pDbEnt.p "));
}

// The automation object of a host object through its document.
TEST_F(UnknownEntityTest, AutomationObjectThroughTheDocument) {
  const AcDbObjectId line = BindLine();
  AcDbObjectId side;
  {
    auto* entity = new AcDbLine;
    // Added to a database other than the document's own, so no document is found for this entity.
    ASSERT_EQ(m_db->addAcDbObject(side, entity), Acad::eOk);
    entity->close();
  }
  struct Row {
    const char* what;
    AcDbObjectId id;
    std::function<void()> setUp;
    HRESULT expected;
    const char* text;
  };
  // The rows depend on their order: the second takes the document's automation away and the third
  // gives it back. The third also makes just the next conversion fail, so the last row succeeds
  // without any set-up.
  const Row rows[] = {
      {"side database", side, [] {}, E_FAIL, "RETERRIF marco, expr: !pApDoc "},
      {"no document automation", line,
       [&] { kvs::testing::host::setDocumentAutomationPresent(m_document, false); }, E_FAIL,
       "RETERRIF marco, expr: !pDoc "},
      {"ObjectIdToObject fails", line,
       [&] {
         kvs::testing::host::setDocumentAutomationPresent(m_document, true);
         kvs::testing::faults().failNth("host.automation.ObjectIdToObject", 1,
                                        static_cast<std::int64_t>(E_ACCESSDENIED), "Document");
       },
       E_ACCESSDENIED, "ERRRET2 marco, expr:pDoc->ObjectIdToObject(pObj->objectId().asOldId(), &pDisp) "},
      {"success", line, [] {}, S_OK, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.setUp();
    AcDbObject* object = nullptr;
    ASSERT_EQ(acdbOpenObject(object, row.id, AcDb::kForRead), Acad::eOk);
    // An address that is not an interface at all; it serves as a non-null start value, so a null
    // afterwards proves that the call cleared it.
    IUnknown* unknown = reinterpret_cast<IUnknown*>(&object);  // cleared by every answer
    EXPECT_EQ(GetAcDbObjectIUnknown(object, &unknown), row.expected);
    // Closed before the answer is used, so the automation object has to work from the id and not
    // from the open object.
    object->close();
    if (row.text) {
      EXPECT_TRUE(Logged(row.text));
    }
    if (row.expected != S_OK) {
      EXPECT_EQ(unknown, nullptr);
      continue;
    }
    IAcadBaseObjectIdentity* identity = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IAcadBaseObjectIdentity, reinterpret_cast<void**>(&identity)),
              S_OK);
    AcDbObjectId answered;
    EXPECT_EQ(identity->GetObjectId(&answered), S_OK);
    EXPECT_EQ(answered, line);
    // Returned first, so that the Release below sees just the reference handed out by
    // GetAcDbObjectIUnknown.
    identity->Release();
    EXPECT_EQ(unknown->Release(), 0u) << "handed out with its one reference";
  }
  EXPECT_EQ(GetAcDbObjectIUnknown(nullptr, nullptr), E_INVALIDARG);
  EXPECT_TRUE(Logged("RETERRIF marco, expr: !pObj || !ppUnk "));
}

}  // namespace KVS_UNITY_ID
}  // namespace
