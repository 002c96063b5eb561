// The headless property palette over a test source and test property objects made on the ATL template.
#include <Host/AcAutomation.h>
#include <Host/AcOpm.h>
#include <Host/Testing/HostTesting.h>
#include <Host/Testing/OpmTesting.h>
#include <Host/Testing/SelectionTesting.h>

#include <MFC/Atl.h>

#include <Windows/SafeArray.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HostTestObjects.h"

namespace {
namespace KVS_UNITY_ID {

namespace host = kvs::testing::host;
using ::testing::ElementsAre;

// The objects the palette inspects: a class of their own, so that sources can be listed for it.
class KvsInspectedEntity : public AcDbEntity {
 public:
  // The macro declares the runtime class members; isA and desc get their bodies by hand below.
  ACRX_DECLARE_MEMBERS(KvsInspectedEntity)
};
// Looked up on each call: the class is registered again by every test.
AcRxClass* KvsInspectedEntity::isA() const {
  return desc();
}
AcRxClass* KvsInspectedEntity::desc() {
  return acrxFindAcRxClass(u"KvsInspectedEntity");
}

// The value of "Width" per object, as the test properties read and write it.
std::map<AcDbObjectId, double> gWidths;

// One property of one object: "Width" (a real, category "Geometry") or "Style" (a read-only, disabled
// list of two names). Writes are journaled to "test.opm" with the object's id and the value.
class TestProperty : public CComObjectRootEx<CComSingleThreadModel>,
                     public IDynamicProperty,
                     public ICategorizeProperties,
                     public IDynamicEnumProperty {
 public:
  // The map lets a caller who holds the object as IDynamicProperty ask it for the category and
  // list interfaces. QueryInterface refuses an interface that has no entry here, even if the class
  // derives from it.
  BEGIN_COM_MAP(TestProperty)
  COM_INTERFACE_ENTRY(IDynamicProperty)
  COM_INTERFACE_ENTRY(ICategorizeProperties)
  COM_INTERFACE_ENTRY(IDynamicEnumProperty)
  END_COM_MAP()

  AcDbObjectId m_object;
  // Chooses which of the two properties this object is: false for "Width", true for "Style". The
  // other methods branch on it.
  bool m_list = false;

  HRESULT GetIdentifier(GUID*) override { return E_NOTIMPL; }
  HRESULT GetDisplayName(BSTR* name) override { return Text(m_list ? u"Style" : u"Width", name); }
  HRESULT GetEnabled(LONG_PTR, BOOL* enabled) override {
    *enabled = m_list ? FALSE : TRUE;
    return S_OK;
  }
  HRESULT GetReadOnly(BOOL* readOnly) override {
    *readOnly = m_list ? TRUE : FALSE;
    return S_OK;
  }
  HRESULT GetDescription(BSTR* description) override { return Text(u"Shown", description); }
  HRESULT GetValueName(BSTR*) override { return E_NOTIMPL; }
  // These types appear in the expected rows as numbers: VT_R8 is 5 and VT_BSTR is 8.
  HRESULT GetValueType(VARTYPE* type) override {
    *type = m_list ? VT_BSTR : VT_R8;
    return S_OK;
  }
  HRESULT GetValue(LONG_PTR, VARIANT* value) override {
    if (m_list) {
      value->vt = VT_BSTR;
      // The string is allocated for the caller, who frees it along with the VARIANT.
      value->bstrVal = SysAllocString(u"Bold");
      return S_OK;
    }
    value->vt = VT_R8;
    // The map's index operator adds an entry of 0 for an object it does not know, so reading the
    // width of an unlisted object gives 0, not an error.
    value->dblVal = gWidths[m_object];
    return S_OK;
  }
  HRESULT SetValue(LONG_PTR objectId, const VARIANT value) override {
    AcDbObjectId id;
    // The write goes to the object named in the call, not to m_object, so the journal shows which
    // id the palette passed.
    id.setFromOldId(objectId);
    // Recorded before the checks, so refused writes are in the journal too. The test counts on
    // this when it previews "Style".
    kvs::testing::record("test.opm", "SetValue",
                         host::idName(id) + " " + kvs::testing::text(host::valueText(value)));
    // Comes before the type check, so writing a real to "Style" is answered with E_ACCESSDENIED
    // and not E_INVALIDARG.
    if (m_list) return E_ACCESSDENIED;
    if (value.vt != VT_R8) return E_INVALIDARG;
    gWidths[id] = value.dblVal;
    return S_OK;
  }
  HRESULT ConnectSink(IDynamicPropertyNotify*) override { return S_OK; }
  HRESULT DisconnectSink() override { return S_OK; }

  HRESULT GetCategoryNumber(DISPID, PROPCAT* category) override {
    *category = m_list ? 1 : 2;
    return S_OK;
  }
  HRESULT GetCategoryName(PROPCAT category, LCID, BSTR* name) override {
    return Text(category == 2 ? u"Geometry" : u"General", name);
  }

  // "Width" answers 0 entries, which leaves its row without choices. "Style" answers 2, matching
  // the names GetEntryName gives for indexes 0 and 1.
  HRESULT GetEntryCount(LONG* count) override {
    *count = m_list ? 2 : 0;
    return S_OK;
  }
  HRESULT GetEntryName(LONG index, BSTR* name) override { return Text(index == 0 ? u"Bold" : u"Thin", name); }
  HRESULT GetEntryValue(LONG, VARIANT*) override { return E_NOTIMPL; }

 private:
  // Returns a newly allocated BSTR through the out parameter; ownership passes to the caller.
  static HRESULT Text(const char16_t* text, BSTR* out) {
    *out = SysAllocString(text);
    return S_OK;
  }
};

// The source: two properties per object, or the scripted answer.
class TestSource : public CComObjectRootEx<CComSingleThreadModel>, public IPropertySource {
 public:
  BEGIN_COM_MAP(TestSource)
  COM_INTERFACE_ENTRY(IPropertySource)
  END_COM_MAP()

  enum Answer { kProperties, kFalse, kFailure, kNotAnArray };
  Answer m_answer = kProperties;

  HRESULT get_Name(BSTR* name) override {
    *name = SysAllocString(u"TestSource");
    return S_OK;
  }
  // The scripted answers come first and skip the object altogether. The normal path reads the
  // object's id and hands back an array of two property objects bound to that id.
  HRESULT GetProperties(IUnknown* object, VARIANT* properties) override {
    if (m_answer == kFalse) return S_FALSE;
    if (m_answer == kFailure) return E_FAIL;
    // Success with a VARIANT that is not an array: a caller that looked just at the HRESULT would
    // take the number for an array pointer.
    if (m_answer == kNotAnArray) {
      properties->vt = VT_I4;
      properties->lVal = 2;
      return S_OK;
    }
    IAcadBaseObjectIdentity* identity = nullptr;
    if (object->QueryInterface(IID_IAcadBaseObjectIdentity, reinterpret_cast<void**>(&identity)) != S_OK)
      return E_NOINTERFACE;
    AcDbObjectId id;
    const HRESULT read = identity->GetObjectId(&id);
    // Released before the result is checked, so the early return below does not leak the reference
    // that QueryInterface added.
    identity->Release();
    if (read != S_OK) return read;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
    void* data = nullptr;
    // Accessing the data locks the array while its elements are written directly. It must be
    // unlocked again below, because a locked array cannot be destroyed by its owner.
    SafeArrayAccessData(array, &data);
    auto* const items = static_cast<IUnknown**>(data);
    for (int i = 0; i < 2; ++i) {
      CComObject<TestProperty>* property = nullptr;
      CComObject<TestProperty>::CreateInstance(&property);
      property->m_object = id;
      // Index 0 is "Width" and index 1 is "Style", which is also the order of the rows for an
      // object.
      property->m_list = i == 1;
      property->AddRef();  // the array's one reference
      // The property inherits IUnknown through several interfaces, so a direct conversion would be
      // ambiguous. Going through IDynamicProperty picks one of them.
      items[i] = static_cast<IDynamicProperty*>(property);
    }
    SafeArrayUnaccessData(array);
    properties->vt = VT_ARRAY | VT_UNKNOWN;
    properties->parray = array;
    return S_OK;
  }
};

class InspectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    newAcRxClass(u"KvsInspectedEntity", u"AcDbEntity");
    // A class added at run time becomes part of the class tree just after this call, so it comes
    // before the first entity is made.
    acrxBuildClassHierarchy();
    // Read before the source exists, so that TearDown can demand exactly this count once the
    // source is gone.
    m_locks = _pAtlModule->GetLockCount();
    m_document = host::openDocument();
    ASSERT_NE(m_document, nullptr);
    host::setDocumentWriteLocks(m_document, 1);
    for (AcDbObjectId& id : m_ids) id = host::AddClosed(m_document->database(), new KvsInspectedEntity);
    m_plain = host::AddClosed(m_document->database(), new host::PlainEntity);
    host::setDocumentWriteLocks(m_document, 0);
    ASSERT_FALSE(m_ids[1].isNull());
    gWidths = {{m_ids[0], 1.5}, {m_ids[1], 2}};
    ASSERT_EQ(CComObject<TestSource>::CreateInstance(&m_source), S_OK);
    // CreateInstance returns an object with a reference count of 0. This is the fixture's own
    // reference, given back in TearDown.
    m_source->AddRef();
    // Two steps connect the source: the object is registered under a name, and that name is then
    // listed for the class. The class of m_plain gets no such listing, which a test below uses.
    ASSERT_TRUE(GET_OPM_PERINSTANCE_SOURCES()->AddPropertySourceAPI(u"TestSource", m_source));
    GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(KvsInspectedEntity::desc())
        ->AddObjectPropertySourceName(u"TestSource");
  }
  void TearDown() override {
    // Taken out of the registry first, so that the Release below gives back the last reference. It
    // returns 0 just when nobody else holds the source, and the pointer must not be used after it.
    GET_OPM_PERINSTANCE_SOURCES()->RemovePropertySourceAPI(u"TestSource");
    EXPECT_EQ(m_source->Release(), 0u) << "no reference left on the source";
    EXPECT_EQ(_pAtlModule->GetLockCount(), m_locks);
    gWidths.clear();
  }

  AcApDocument* m_document = nullptr;
  AcDbObjectId m_ids[2];
  AcDbObjectId m_plain;
  CComObject<TestSource>* m_source = nullptr;
  long m_locks = 0;
};

// A row in short: object, category, name, type, value, flags and choices.
std::string Row(const host::InspectorRow& row) {
  std::string text = host::idName(row.object) + " " + std::to_string(row.category) + ":" +
                     kvs::testing::text(row.categoryName) + " " + kvs::testing::text(row.name) + " vt" +
                     std::to_string(row.type) + " " + kvs::testing::text(row.value) +
                     (row.readOnly ? " ro" : "") + (row.enabled ? " on" : "") + (row.dialog ? " dialog" : "");
  // Choices are appended in brackets, so the list property ends in "[Bold] [Thin]" and a property
  // without choices adds nothing.
  for (const std::u16string& choice : row.choices) text += " [" + kvs::testing::text(choice) + "]";
  return text;
}

TEST_F(InspectorTest, ListsAndWritesBothSelectedObjectsInSelectionOrder) {
  const std::string a = host::idName(m_ids[0]), b = host::idName(m_ids[1]);
  const long locks = _pAtlModule->GetLockCount();  // the source's
  host::Inspector inspector;
  // Selected against the order of creation, so that rows and writes in selection order cannot be
  // mistaken for rows in database order.
  inspector.select({m_ids[1], m_ids[0]});
  EXPECT_EQ(host::pickFirst(), (std::vector<AcDbObjectId>{m_ids[1], m_ids[0]}));

  std::vector<std::string> rows;
  for (const host::InspectorRow& row : inspector.rows()) rows.push_back(Row(row));
  EXPECT_THAT(
      rows,
      ElementsAre(b + " 2:Geometry Width vt5 2 on", b + " 1:General Style vt8 Bold ro [Bold] [Thin]",
                  a + " 2:Geometry Width vt5 1.5 on", a + " 1:General Style vt8 Bold ro [Bold] [Thin]"));
  // Two objects with two properties each make 4 property objects, and a CComObject holds one
  // module lock for as long as it lives.
  EXPECT_EQ(_pAtlModule->GetLockCount(), locks + 4) << "the rows keep the property objects";

  VARIANT value;
  value.vt = VT_R8;
  value.dblVal = 4.25;
  kvs::testing::journal("host.events").clear();
  // The answer has one HRESULT per selected object. The preview calls SetValue just as the real
  // write does, but under a command name of its own. No object has a property called "Missing", so
  // that call yields E_FAIL twice.
  EXPECT_THAT(inspector.set(u"Width", value), ElementsAre(S_OK, S_OK));
  EXPECT_THAT(inspector.preview(u"Style", value), ElementsAre(E_ACCESSDENIED, E_ACCESSDENIED));
  EXPECT_THAT(inspector.set(u"Missing", value), ElementsAre(E_FAIL, E_FAIL));
  std::vector<std::string> order;
  // Merging the two journals shows that the writes fall between the start and the end of the
  // command. The last pair has nothing in between: the unknown name still starts and ends a
  // command but reaches no property.
  for (const kvs::testing::JournalEntry& entry : kvs::testing::merged({"host.events", "test.opm"}))
    order.push_back(entry.kind + " " + entry.text);
  EXPECT_THAT(order, ElementsAre("commandWillStart OPM_CHGPROP", "SetValue " + b + " 4.25",
                                 "SetValue " + a + " 4.25", "commandEnded OPM_CHGPROP",
                                 "commandWillStart OPM_CHGPROP_PREVIEW", "SetValue " + b + " 4.25",
                                 "SetValue " + a + " 4.25", "commandEnded OPM_CHGPROP_PREVIEW",
                                 "commandWillStart OPM_CHGPROP", "commandEnded OPM_CHGPROP"));
  EXPECT_EQ(gWidths[m_ids[0]], 4.25);

  // Clearing gives up the rows and with them the four property objects, so the lock count returns
  // to that of the source alone.
  inspector.clear();
  EXPECT_EQ(_pAtlModule->GetLockCount(), locks);
  EXPECT_TRUE(kvs::testing::misuseLog().empty());
}

TEST_F(InspectorTest, SourcesThatAnswerNoArrayAndClassesWithoutSourcesGiveNoRows) {
  const struct {
    const char* name;
    TestSource::Answer answer;
    bool plain;  // select the object of a class without sources
  } cases[] = {
      {"S_FALSE", TestSource::kFalse, false},
      {"a failure", TestSource::kFailure, false},
      {"S_OK without an array", TestSource::kNotAnArray, false},
      {"a class without sources", TestSource::kProperties, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The source is registered once for the whole test; changing its answer before the selection
    // is enough to switch cases.
    m_source->m_answer = c.answer;
    host::Inspector inspector;
    inspector.select({c.plain ? m_plain : m_ids[0]});
    EXPECT_TRUE(inspector.rows().empty());
    inspector.clear();
  }
  EXPECT_TRUE(kvs::testing::misuseLog().empty());
}

TEST_F(InspectorTest, ClearReportsALockLeftTaken) {
  host::Inspector inspector;
  // Nothing is selected here. The extra module lock comes from this property object alone, which
  // the test holds across the clear.
  CComObject<TestProperty>* kept = nullptr;
  ASSERT_EQ(CComObject<TestProperty>::CreateInstance(&kept), S_OK);
  kept->AddRef();
  inspector.clear();
  EXPECT_THAT(kvs::testing::misuseLog(), ElementsAre(::testing::HasSubstr("ATL lock count")));
  kvs::testing::acknowledgeMisuse();
  // The last reference goes here, after the report. It destroys the object and returns its lock,
  // which the count check in TearDown needs.
  kept->Release();
}

}  // namespace KVS_UNITY_ID
}  // namespace
