// The headless property palette: lists the selected objects' properties over COM and writes values to
// them inside the host's property-change commands.
#include <Host/Testing/OpmTesting.h>

#include <Host/AcEd.h>
#include <Host/Testing/AutomationTesting.h>
#include <Host/Testing/EditorTesting.h>
#include <Host/Testing/SelectionTesting.h>

#include <MFC/Atl.h>

#include <Windows/SafeArray.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <string>
#include <utility>

namespace {

// The group exists only while write() runs its command, and is removed as a whole afterwards.
constexpr const char16_t* kGroup = u"KVS_INSPECTOR";

// A COM pointer released when it goes.
template <typename I>
struct Ptr {
  I* p = nullptr;
  Ptr() = default;
  // Not copyable, since two holders of one reference would release it twice.
  Ptr(const Ptr&) = delete;
  Ptr& operator=(const Ptr&) = delete;
  ~Ptr() {
    if (p) p->Release();
  }
  // For QueryInterface to fill. It overwrites p without releasing it, so call it only while p is
  // null.
  void** out() { return reinterpret_cast<void**>(&p); }
};

// A BSTR freed when it goes.
struct Text {
  BSTR b = nullptr;
  ~Text() { SysFreeString(b); }
  // The length comes from the BSTR itself, so embedded null characters are kept; a null BSTR has
  // length 0 and gives an empty string.
  std::u16string value() const { return std::u16string(b ? b : u"", SysStringLen(b)); }
};

// Opens the object just long enough to ask its class and closes it again, so nothing stays open
// for read. An id that cannot be opened gives null.
const AcRxClass* ClassOf(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return nullptr;
  const AcRxClass* found = object->isA();
  object->close();
  return found;
}

// The property objects of an array answered by GetProperties, in order (no reference added).
std::vector<IUnknown*> Elements(const VARIANT& array) {
  std::vector<IUnknown*> elements;
  LONG lower = 0, upper = -1;
  if (SafeArrayGetLBound(array.parray, 1, &lower) != S_OK ||
      SafeArrayGetUBound(array.parray, 1, &upper) != S_OK)
    return elements;
  void* data = nullptr;
  if (SafeArrayAccessData(array.parray, &data) != S_OK) return elements;
  auto* const items = static_cast<IUnknown**>(data);
  // The data pointer is at the element of the lower bound, so the index starts at 0 whatever that
  // bound is: bounds 1 to 3 read items 0 to 2, and bounds 0 to -1 read nothing.
  for (LONG i = 0; i <= upper - lower; ++i) elements.push_back(items[i]);
  SafeArrayUnaccessData(array.parray);
  return elements;
}

// Asks the element for each optional interface in turn; one that is missing, or a getter that
// fails, leaves its part of the row at the default. A null element gives a row that holds just the
// object.
kvs::testing::host::InspectorRow ReadRow(const AcDbObjectId& object, IUnknown* element) {
  kvs::testing::host::InspectorRow row;
  row.object = object;
  if (!element) return row;
  Ptr<IDynamicProperty> property;
  if (element->QueryInterface(IID_IDynamicProperty, property.out()) == S_OK) {
    const LONG_PTR id = object.asOldId();
    Text name, description;
    if (property.p->GetDisplayName(&name.b) == S_OK) row.name = name.value();
    if (property.p->GetDescription(&description.b) == S_OK) row.description = description.value();
    row.typeStatus = property.p->GetValueType(&row.type);
    Text valueName;
    row.valueNameStatus = property.p->GetValueName(&valueName.b);
    if (row.valueNameStatus == S_OK) row.valueName = valueName.value();
    VARIANT value;
    VariantInit(&value);
    row.valueStatus = property.p->GetValue(id, &value);
    if (SUCCEEDED(row.valueStatus)) row.value = kvs::testing::host::valueText(value);
    // The text was taken above, so whatever the value holds can be freed now.
    VariantClear(&value);
    BOOL flag = FALSE;
    if (property.p->GetReadOnly(&flag) == S_OK) row.readOnly = flag != FALSE;
    // Put back to FALSE so the read-only answer cannot show up as the enabled one.
    flag = FALSE;
    if (property.p->GetEnabled(id, &flag) == S_OK) row.enabled = flag != FALSE;
  }
  Ptr<ICategorizeProperties> categories;
  if (element->QueryInterface(IID_ICategorizeProperties, categories.out()) == S_OK &&
      categories.p->GetCategoryNumber(0, &row.category) == S_OK) {
    Text name;
    if (categories.p->GetCategoryName(row.category, 0, &name.b) == S_OK) row.categoryName = name.value();
  }
  Ptr<IDynamicEnumProperty> choices;
  LONG count = 0;
  if (element->QueryInterface(IID_IDynamicEnumProperty, choices.out()) == S_OK &&
      choices.p->GetEntryCount(&count) == S_OK) {
    for (LONG i = 0; i < count; ++i) {
      Text name;
      choices.p->GetEntryName(i, &name.b);
      // Name and value are added whatever the two calls return, so choices[i] and choiceValues[i]
      // stay a pair.
      row.choices.push_back(name.value());
      VARIANT value;
      VariantInit(&value);
      choices.p->GetEntryValue(i, &value);
      row.choiceValues.push_back(kvs::testing::host::valueText(value));
      VariantClear(&value);
    }
  }
  Ptr<IDynamicDialogProperty> dialog;
  row.dialog = element->QueryInterface(IID_IDynamicDialogProperty, dialog.out()) == S_OK;
  return row;
}

// The body of the inspector's commands while one runs.
std::function<void()>* gCommandBody = nullptr;
// addCommand is given a plain function, which cannot capture anything, so the body reaches it
// through gCommandBody.
void RunCommandBody() {
  if (gCommandBody) (*gCommandBody)();
}

}  // namespace

namespace kvs::testing::host {

// Gives a short text for comparing in tests: a VT_I4 of -5 becomes "-5", a VT_USERDEFINED with
// lVal 3 becomes "#3", and an unhandled type such as VT_I2, whose number is 2, becomes "<vt 2>".
// VT_EMPTY gives the same empty text as an empty string.
std::u16string valueText(const VARIANT& value) {
  std::string text;
  switch (value.vt) {
    case VT_EMPTY:
      return {};
    case VT_I4:
      text = std::to_string(value.lVal);
      break;
    case VT_R8:
      text = kvs::testing::num(value.dblVal);
      break;
    case VT_R4:
      text = kvs::testing::num(value.fltVal);
      break;
    case VT_BOOL:
      text = value.boolVal ? "true" : "false";
      break;
    case VT_BSTR:
      return std::u16string(value.bstrVal ? value.bstrVal : u"", SysStringLen(value.bstrVal));
    case VT_USERDEFINED:
      text = "#";
      text += std::to_string(value.lVal);
      break;
    default:
      text = "<vt ";
      text += std::to_string(value.vt);
      text += '>';
      break;
  }
  return kvs::standin::FromUtf8(text);
}

// The module's lock count before this inspector holds any property objects; clear() expects to
// find the same count again.
Inspector::Inspector() : m_lockBaseline(_pAtlModule->GetLockCount()) {}

Inspector::~Inspector() {
  release();
}

void Inspector::select(const std::vector<AcDbObjectId>& ids) {
  // The arrays held so far belong to the old selection, and find() would go on searching them.
  release();
  m_selection = ids;
  setPickFirst(ids);
}

// Asks each property source of each selected object's class for its array and reads a row per
// element. The accepted arrays stay in m_held, which keeps the property objects alive for write()
// and openDialog() until the next release().
std::vector<InspectorRow> Inspector::rows() {
  release();
  std::vector<InspectorRow> rows;
  for (const AcDbObjectId& id : m_selection) {
    IUnknown* automation = automationObject(id);
    if (!automation) continue;
    for (IPropertySource* source : classPropertySources(ClassOf(id))) {
      Held held{id, {}};
      VariantInit(&held.array);
      const HRESULT answer = source->GetProperties(automation, &held.array);
      if (answer != S_OK || held.array.vt != (VT_ARRAY | VT_UNKNOWN) || !held.array.parray) {
        VariantClear(&held.array);  // whatever a refusing source left
        continue;
      }
      for (IUnknown* element : Elements(held.array)) rows.push_back(ReadRow(id, element));
      // The array now belongs to m_held and is cleared by release(); clearing the local one as
      // well would free it twice.
      m_held.push_back(held);
    }
    automation->Release();
  }
  return rows;
}

std::vector<HRESULT> Inspector::set(const std::u16string& name, const VARIANT& value) {
  return write(u"OPM_CHGPROP", name, value);
}

std::vector<HRESULT> Inspector::preview(const std::u16string& name, const VARIANT& value) {
  return write(u"OPM_CHGPROP_PREVIEW", name, value);
}

// Finds the targets first, then sets them from inside a temporary command, so the values change
// while the host is running that command. The results follow the selection order, with E_FAIL for
// an object that lacks the property.
std::vector<HRESULT> Inspector::write(const char16_t* command, const std::u16string& name,
                                      const VARIANT& value) {
  if (m_held.empty()) rows();
  // The property of that display name, per selected object in selection order.
  std::vector<std::pair<AcDbObjectId, IDynamicProperty*>> targets;
  for (const AcDbObjectId& id : m_selection) targets.emplace_back(id, find(id, name));  // held by the kept array
  std::vector<HRESULT> results;
  std::function<void()> body = [&] {
    if (m_observer) m_observer(command);
    for (const auto& [id, property] : targets)
      results.push_back(property ? property->SetValue(id.asOldId(), value) : E_FAIL);
    if (m_observer) m_observer(u"");
  };
  // The body lives on this stack frame, so the pointer is set just for the run and nulled before
  // returning.
  gCommandBody = &body;
  kvsAcedRegCmds()->addCommand(kGroup, command, command, ACRX_CMD_MODAL, &RunCommandBody);
  runCommandLine(std::u16string(u"_") + command);
  kvsAcedRegCmds()->removeGroup(kGroup);
  gCommandBody = nullptr;
  return results;
}

// The first match in array order wins and later elements are skipped. The caller gets no reference
// of its own, so the pointer must not be used after release().
IDynamicProperty* Inspector::find(const AcDbObjectId& id, const std::u16string& name) {
  IDynamicProperty* found = nullptr;
  for (Held& held : m_held) {
    if (held.object != id) continue;
    for (IUnknown* element : Elements(held.array)) {
      Ptr<IDynamicProperty> property;
      Text shown;
      if (found || !element || element->QueryInterface(IID_IDynamicProperty, property.out()) != S_OK) continue;
      if (property.p->GetDisplayName(&shown.b) == S_OK && shown.value() == name) found = property.p;
    }
  }
  return found;
}

// The first selected object that has the property decides: if that property offers no dialog the
// answer is FALSE, and later objects are not tried.
BOOL Inspector::openDialog(const std::u16string& name) {
  if (m_held.empty()) rows();
  for (const AcDbObjectId& id : m_selection) {
    IDynamicProperty* property = find(id, name);
    if (!property) continue;
    Ptr<IDynamicDialogProperty> dialog;
    OpmDialogProc procedure = nullptr;
    if (property->QueryInterface(IID_IDynamicDialogProperty, dialog.out()) != S_OK ||
        dialog.p->GetDialogProc(&procedure) != S_OK || !procedure)
      return FALSE;
    return procedure();
  }
  return FALSE;
}

// Releases before counting, so a count that differs from the baseline points to references still
// held elsewhere.
void Inspector::clear() {
  release();
  const long locks = _pAtlModule->GetLockCount();
  if (locks != m_lockBaseline)
    kvs::testing::logMisuse("inspector: ATL lock count " + std::to_string(locks) + " after clear, " +
                            std::to_string(m_lockBaseline) + " before");
}

void Inspector::release() {
  // The list is emptied before any array is cleared, so code that runs as the property objects are
  // released finds m_held already empty.
  auto held = std::move(m_held);
  m_held.clear();
  for (Held& each : held) VariantClear(&each.array);
}

}  // namespace kvs::testing::host
