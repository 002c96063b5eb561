// The property palette as a host class's tests script it: dynamic properties on the ATL template with
// scripted answers, a class property extension whose manager answers from a table, and a per-instance
// property source.
//
// Implementation notes: every test dynamic property counts itself alive (TestDynamicProperty::live), so
// a test sees each one released; the manager and the source hold one reference on each property they
// list until Clear(). A successful write stores the value for its object id, so a cache rebuilt after
// it reads the new value; each write is journaled to "host.opm" as "SetValue <name> <vt>".
#pragma once

#include <Host/AcOpm.h>
#include <MFC/Atl.h>
#include <Windows/SafeArray.h>
#include <Windows/Testing/Journal.h>

#include <map>
#include <string>
#include <vector>

namespace kvs::testing::gate {

// A VARIANT owned by the script: deep copies, cleared when it goes.
class ScriptVariant {
 public:
  ScriptVariant() { VariantInit(&m_value); }
  ScriptVariant(const VARIANT& value) : ScriptVariant() { VariantCopy(&m_value, &value); }
  ScriptVariant(const ScriptVariant& other) : ScriptVariant(other.m_value) {}
  ScriptVariant& operator=(const ScriptVariant& other) {
    VariantCopy(&m_value, &other.m_value);
    return *this;
  }
  ~ScriptVariant() { VariantClear(&m_value); }
  const VARIANT& get() const { return m_value; }

 private:
  VARIANT m_value;
};

class TestDynamicPropertyBase : public CComObjectRootEx<CComSingleThreadModel>, public IDynamicProperty {
 public:
  BEGIN_COM_MAP(TestDynamicPropertyBase)
  COM_INTERFACE_ENTRY(IDynamicProperty)
  END_COM_MAP()

  TestDynamicPropertyBase() { ++live; }
  ~TestDynamicPropertyBase() { --live; }

  HRESULT GetIdentifier(GUID*) override { return E_NOTIMPL; }
  HRESULT GetDisplayName(BSTR* text) override {
    *text = nullptr;
    if (FAILED(nameStatus)) return nameStatus;
    *text = SysAllocString(name.c_str());
    return S_OK;
  }
  HRESULT GetEnabled(LONG_PTR objectId, BOOL* answer) override {
    const auto found = enabledFor.find(objectId);
    const HRESULT status = found == enabledFor.end() ? enabledStatus : found->second.first;
    if (FAILED(status)) return status;
    *answer = found == enabledFor.end() ? enabled : found->second.second;
    return S_OK;
  }
  HRESULT GetReadOnly(BOOL* answer) override {
    if (FAILED(readOnlyStatus)) return readOnlyStatus;
    *answer = readOnly;
    return S_OK;
  }
  HRESULT GetDescription(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetValueName(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetValueType(VARTYPE*) override { return E_NOTIMPL; }
  // The value stored for the object id, else the default; valueStatus other than S_OK gives no value.
  HRESULT GetValue(LONG_PTR objectId, VARIANT* value) override {
    if (valueStatus != S_OK) return valueStatus;
    const auto found = values.find(objectId);
    return VariantCopy(value, found == values.end() ? &defaultValue.get() : &found->second.get());
  }
  HRESULT SetValue(LONG_PTR objectId, const VARIANT value) override {
    kvs::testing::record("host.opm", "SetValue", kvs::testing::text(name) + " " + std::to_string(value.vt));
    if (writeStatus == S_OK) values[objectId] = ScriptVariant(value);
    return writeStatus;
  }
  HRESULT ConnectSink(IDynamicPropertyNotify*) override { return E_NOTIMPL; }
  HRESULT DisconnectSink() override { return E_NOTIMPL; }

  // The value the property holds for the object id (the default when none was written).
  const VARIANT& valueFor(LONG_PTR objectId) const {
    const auto found = values.find(objectId);
    return found == values.end() ? defaultValue.get() : found->second.get();
  }

  static inline int live = 0;

  std::u16string name;
  HRESULT nameStatus = S_OK;
  BOOL enabled = TRUE;
  HRESULT enabledStatus = S_OK;
  std::map<LONG_PTR, std::pair<HRESULT, BOOL>> enabledFor;  // per object id: status, answer
  BOOL readOnly = FALSE;
  HRESULT readOnlyStatus = S_OK;
  ScriptVariant defaultValue;
  std::map<LONG_PTR, ScriptVariant> values;
  HRESULT valueStatus = S_OK;
  HRESULT writeStatus = S_OK;
};
using TestDynamicProperty = CComObject<TestDynamicPropertyBase>;

// A new test property with one reference for the caller; its value is a copy of value.
inline TestDynamicProperty* NewDynamicProperty(const std::u16string& name, const VARIANT& value) {
  TestDynamicProperty* made = nullptr;
  if (TestDynamicProperty::CreateInstance(&made) != S_OK) return nullptr;
  made->AddRef();
  made->name = name;
  made->defaultValue = ScriptVariant(value);
  return made;
}

// The properties a manager or a source lists, one reference each.
class PropertyList {
 public:
  PropertyList() = default;
  PropertyList(const PropertyList&) = delete;
  PropertyList& operator=(const PropertyList&) = delete;
  ~PropertyList() { Clear(); }

  void Add(IDynamicProperty* property) {
    if (property) property->AddRef();
    m_items.push_back(property);
  }
  void Clear() {
    for (IDynamicProperty* property : m_items)
      if (property) property->Release();
    m_items.clear();
  }
  const std::vector<IDynamicProperty*>& items() const { return m_items; }

 private:
  std::vector<IDynamicProperty*> m_items;
};

// A property manager answering from its list; the count and each index can be made to fail. Its own
// references are counted only (the extension owns it).
class TestPropertyManager final : public IPropertyManager {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT GetDynamicProperty(LONG index, IDynamicProperty** property) override {
    *property = nullptr;
    if (const auto found = failAt.find(index); found != failAt.end()) return found->second;
    if (index < 0 || index >= static_cast<LONG>(properties.items().size())) return E_INVALIDARG;
    *property = properties.items()[index];
    if (*property) (*property)->AddRef();
    return S_OK;
  }
  HRESULT GetDynamicPropertyCount(LONG* count) override {
    if (FAILED(countStatus)) return countStatus;
    *count = static_cast<LONG>(properties.items().size());
    return S_OK;
  }
  // A class's manager is only read here.
  HRESULT AddProperty(IDynamicProperty*) override { return E_NOTIMPL; }
  HRESULT RemoveProperty(IDynamicProperty*) override { return E_NOTIMPL; }

  PropertyList properties;
  HRESULT countStatus = S_OK;
  std::map<LONG, HRESULT> failAt;
  ULONG refs = 1;
};

// A class's property extension; without hasManager its manager is missing.
class TestPropertyExtension final : public OPMPropertyExtension {
 public:
  IPropertyManager* GetPropertyManager() override { return hasManager ? &manager : nullptr; }
  TestPropertyManager manager;
  bool hasManager = true;
};

// A per-instance source answering its list as an array of interfaces (indexed from lowerBound), or
// status when that is a failure. Its own references are counted only.
class TestPropertySource final : public IPropertySource {
 public:
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT get_Name(BSTR*) override { return E_NOTIMPL; }
  HRESULT GetProperties(IUnknown*, VARIANT* answer) override {
    ++calls;
    if (FAILED(status)) return status;
    const auto& items = properties.items();
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, lowerBound, static_cast<ULONG>(items.size()));
    for (LONG i = 0; i < static_cast<LONG>(items.size()); ++i) {
      LONG at = lowerBound + i;
      SafeArrayPutElement(array, &at, items[i]);
    }
    answer->vt = VT_ARRAY | VT_UNKNOWN;
    answer->parray = array;
    return S_OK;
  }

  PropertyList properties;
  HRESULT status = S_OK;
  LONG lowerBound = 0;
  int calls = 0;
  ULONG refs = 1;
};

// VARIANT values for scripts.
inline VARIANT IntegerValue(VARTYPE kind, LONG value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = kind;
  switch (kind) {
    case VT_I1:
      v.cVal = static_cast<CHAR>(value);
      break;
    case VT_UI1:
      v.bVal = static_cast<BYTE>(value);
      break;
    case VT_I2:
      v.iVal = static_cast<SHORT>(value);
      break;
    case VT_UI2:
      v.uiVal = static_cast<USHORT>(value);
      break;
    case VT_BOOL:
      v.boolVal = static_cast<VARIANT_BOOL>(value);
      break;
    default:
      v.lVal = value;
      break;
  }
  return v;
}
inline VARIANT RealValue(VARTYPE kind, double value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = kind;
  if (kind == VT_R4)
    v.fltVal = static_cast<float>(value);
  else
    v.dblVal = value;
  return v;
}
// A string value borrowing the text (copied by whoever keeps it); null text gives a null BSTR.
inline VARIANT TextValue(BSTR text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = text;
  return v;
}

}  // namespace kvs::testing::gate
