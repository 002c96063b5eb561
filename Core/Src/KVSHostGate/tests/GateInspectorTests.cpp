// The gate tests' property palette: the bridge's pick-first list and command name kept in step with the
// host inspector.
#include "GateInspector.h"

#include "EventsCaller/CEventsCaller.h"
#include "Managers/IdLinkMap.h"
#include "NativeGateFixture.h"

#include <Host/AcDbCurves.h>
#include <Host/Testing/SelectionTesting.h>
#include <KvTyp/Testing/KvTypTesting.h>
#include <MFC/Atl.h>
#include <Windows/SafeArray.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::testing::gate::GateInspector;
using kvs::testing::gate::NativeGateTest;
using ::testing::ElementsAre;

// The one property "Width"; a write records the bridge's command name and selection size at that moment.
class WidthProperty : public CComObjectRootEx<CComSingleThreadModel>, public IDynamicProperty {
 public:
  BEGIN_COM_MAP(WidthProperty)
  COM_INTERFACE_ENTRY(IDynamicProperty)
  END_COM_MAP()

  static std::vector<std::string> writes;

  HRESULT GetIdentifier(GUID*) override { return E_NOTIMPL; }
  // The test's set() and preview() ask for the property by this name; the caller frees the string.
  HRESULT GetDisplayName(BSTR* name) override {
    *name = SysAllocString(u"Width");
    return S_OK;
  }
  HRESULT GetEnabled(LONG_PTR, BOOL*) override { return E_NOTIMPL; }
  HRESULT GetReadOnly(BOOL*) override { return E_NOTIMPL; }
  HRESULT GetDescription(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetValueName(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetValueType(VARTYPE*) override { return E_NOTIMPL; }
  HRESULT GetValue(LONG_PTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT SetValue(LONG_PTR, const VARIANT) override {
    // Gives lines such as "OPM_CHGPROP 1": the command's name, a blank, and the number of work ids
    // in the bridge's list.
    writes.push_back(kvs::standin::ToUtf8(gEventsCaller.m_strCommand.GetString()) + " " +
                     std::to_string(gEventsCaller.m_selection.GetSize()));
    return S_OK;
  }
  HRESULT ConnectSink(IDynamicPropertyNotify*) override { return E_NOTIMPL; }
  HRESULT DisconnectSink() override { return E_NOTIMPL; }
};
// Shared by all instances, because GetProperties makes a new property on each call and the test
// holds no pointer to them.
std::vector<std::string> WidthProperty::writes;

// A source giving each object one Width property.
class WidthSource : public CComObjectRootEx<CComSingleThreadModel>, public IPropertySource {
 public:
  BEGIN_COM_MAP(WidthSource)
  COM_INTERFACE_ENTRY(IPropertySource)
  END_COM_MAP()

  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetProperties(IUnknown*, VARIANT* properties) override {
    CComObject<WidthProperty>* property = nullptr;
    if (CComObject<WidthProperty>::CreateInstance(&property) != S_OK) return E_OUTOFMEMORY;
    // CreateInstance returns an object with a count of zero; this is the one reference the array
    // will own.
    property->AddRef();
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    // A plain pointer store adds no reference, so the array takes over the one from AddRef and
    // releases it when destroyed.
    static_cast<IUnknown**>(data)[0] = static_cast<IDynamicProperty*>(property);
    SafeArrayUnaccessData(array);
    // Type and array together hand ownership to the caller, who frees both by clearing the
    // variant.
    properties->vt = VT_ARRAY | VT_UNKNOWN;
    properties->parray = array;
    return S_OK;
  }
};

TEST_F(NativeGateTest, GateInspectorKeepsTheBridgeInStepDuringEdits) {
  const AcDbObjectId linked = Add<AcDbLine>(), unlinked = Add<AcDbLine>();
  // Only this line gets a work id; select() finds none for the other and leaves it out of the
  // bridge's list.
  const kvsWorkID workId = gIdsManager.getKvsIdByAcadId(linked, true);
  CComObject<WidthSource>* source = nullptr;
  ASSERT_EQ(CComObject<WidthSource>::CreateInstance(&source), S_OK);
  ASSERT_TRUE(GET_OPM_PERINSTANCE_SOURCES()->AddPropertySourceAPI(u"WidthSource", source));
  // The name must match the one given to AddPropertySourceAPI, as it is the only tie between the
  // class and the source.
  GET_OPM_PERINSTANCE_EXTENSION_PROTOCOL(AcDbLine::desc())->AddObjectPropertySourceName(u"WidthSource");
  // The list is static and outlives a test, while the check below compares it whole.
  WidthProperty::writes.clear();
  {
    // The scope ends the inspector's life before the last checks, because its destructor is what
    // empties the bridge's selection.
    GateInspector inspector;
    // The unlinked line comes first, so the linked one is second in the host's set but has index 0
    // in the bridge's list.
    inspector.select({unlinked, linked});
    EXPECT_EQ(kvs::testing::host::pickFirst(), (std::vector<AcDbObjectId>{unlinked, linked}));
    // Stops the test on a wrong size, since the next line reads element 0.
    ASSERT_EQ(gEventsCaller.m_selection.GetSize(), 1) << "only objects with a platform id";
    EXPECT_EQ(gEventsCaller.m_selection[0], workId);
    EXPECT_EQ(kvs::testing::kvtyp::objManager().editIds(), std::vector<kvsWorkID>{workId})
        << "the objects under edit";
    EXPECT_EQ(inspector.rows().size(), 2u);
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = 3;
    // One result per selected object: the line without a platform id is written as well.
    EXPECT_THAT(inspector.set(u"Width", value), ElementsAre(S_OK, S_OK));
    EXPECT_THAT(inspector.preview(u"Width", value), ElementsAre(S_OK, S_OK));
    // Two objects times two calls give four lines, yet each ends in 1 because the bridge lists
    // only the linked line.
    EXPECT_THAT(WidthProperty::writes, ElementsAre("OPM_CHGPROP 1", "OPM_CHGPROP 1", "OPM_CHGPROP_PREVIEW 1",
                                                   "OPM_CHGPROP_PREVIEW 1"));
    EXPECT_TRUE(gEventsCaller.m_strCommand.IsEmpty()) << "the name goes with the command";
    // Compares the platform object's reference count with the one select() noted, so a reference
    // leaked by the edits fails here; the destructor makes no such check.
    inspector.clear();
  }
  EXPECT_EQ(gEventsCaller.m_selection.GetSize(), 0);
  EXPECT_TRUE(GET_OPM_PERINSTANCE_SOURCES()->RemovePropertySourceAPI(u"WidthSource"));
}

}  // namespace KVS_UNITY_ID
}  // namespace
