// The host's automation model: the application object, menu groups, toolbars, preferences and the
// support path. Every member checks its fault point and journals its call (Host/AcAutomation.h).
#include "services/AutomationModel.h"

#include <Host/Testing/AutomationTesting.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"
#include "services/HostComObject.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvs::testing::host::AutomationToolbar;

// Serves the automation interfaces from one process-wide ModelState that holds the menu groups
// with their toolbars, the support path and a presence flag. A caller starts at AcadGetIDispatch
// or MakeAutomationApplication and walks down from there; a getter that answers an interface makes
// a new counted wrapper over the shared state. Calls on the wrappers pass through AutomationCall,
// which asks the fault point and writes the journal before the model is read or changed. The
// kvs::testing::host functions at the end fill and inspect the same state without journaling.
struct GroupRecord {
  std::u16string name;
  // Shared with the Toolbar objects handed out: a change made through one shows in
  // menuGroupToolbars, and such an object stays usable after a reset has dropped its group.
  std::vector<std::shared_ptr<AutomationToolbar>> toolbars;
};

// A reset assigns a fresh ModelState, so the defaults here are also the state after each reset:
// application present, no groups, empty support path.
struct ModelState {
  bool applicationPresent = true;
  std::vector<std::shared_ptr<GroupRecord>> groups;
  std::u16string supportPath;
};

// Built on first use and never deleted. The reset assigns into the same object, so the reference
// stays valid across resets; the hook is registered only if testing is active at that first use.
ModelState& State() {
  static auto* state = [] {
    auto* made = new ModelState();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.automation", [made] { *made = ModelState(); });
    return made;
  }();
  return *state;
}

// The status of the member's fault point when it fires (0 gives E_FAIL).
std::optional<HRESULT> Fault(const char* member, const std::string& key) {
  // A fault is chosen by member and key together: reading a toolbar's name asks
  // "host.automation.Name" with the key "Toolbar", while a menu group's name uses the same point
  // with "MenuGroup".
  const auto status = kvs::testing::faults().check(std::string("host.automation.") + member, key);
  if (!status) return std::nullopt;
  return *status ? static_cast<HRESULT>(*status) : E_FAIL;
}

// The shared call step, by its short name.
HRESULT Call(const char* call, const char* member, const std::string& key, const std::string& object,
             const std::string& argument = {}) {
  return kvs::standin::host::AutomationCall(call, member, key, object, argument);
}

std::string Utf8(const std::u16string& text) { return kvs::standin::ToUtf8(text); }

HRESULT NewBstr(const std::u16string& value, BSTR* out) {
  *out = SysAllocString(value.c_str());
  // SysAllocString copies up to the first null character, so text with an embedded null is cut
  // there. The caller owns the copy and frees it with SysFreeString.
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The index or name a VARIANT holds; nullopt for another type.
struct ItemKey {
  // When set, the look-up goes by position and name stays empty; when not set, name decides. The
  // text member is only the journal's form of either.
  std::optional<LONG> index;
  std::u16string name;
  std::string text;
};
// Only the plain types below are taken, so a by-reference VARIANT gives nullopt too. A VT_I4
// holding 2 gives index 2 and text "2"; a VT_BSTR holding "2" is a name and is not read as a
// number.
std::optional<ItemKey> KeyOf(const VARIANT& value) {
  ItemKey key;
  switch (value.vt) {
    case VT_I2: key.index = value.iVal; break;
    case VT_I4: key.index = value.lVal; break;
    case VT_INT: key.index = value.intVal; break;
    case VT_BSTR:
      // By COM convention a null BSTR means the empty string, so it becomes an empty name and not
      // an error.
      key.name = value.bstrVal ? std::u16string(value.bstrVal) : std::u16string();
      key.text = Utf8(key.name);
      return key;
    default: return std::nullopt;
  }
  key.text = std::to_string(*key.index);
  return key;
}

// The model's objects are counted; each is deleted at its last Release.
using kvs::standin::host::HostComObject;

// A view of one toolbar record. Its members read and write the record itself, so two Toolbar
// objects over the same record see each other's changes.
class Toolbar final : public HostComObject<IAcadToolbar> {
 public:
  // The label reads m_record and not the moved-from parameter, which works because m_record is
  // declared, and so initialised, before m_label. Keep that declaration order.
  Toolbar(std::shared_ptr<AutomationToolbar> record, std::u16string group)
      : m_record(std::move(record)), m_label("Toolbar " + Utf8(group) + "/" + Utf8(m_record->name)) {}

  HRESULT get_Name(BSTR* name) override {
    // The null check comes before Call, here and in the other getters of this file, so a null out
    // pointer leaves no journal line and asks no fault point.
    if (!name) return E_POINTER;
    *name = nullptr;
    const HRESULT hr = Call("get_Name", "Name", "Toolbar", m_label);
    return FAILED(hr) ? hr : NewBstr(m_record->name, name);
  }
  HRESULT get_TagString(BSTR* tag) override {
    if (!tag) return E_POINTER;
    *tag = nullptr;
    const HRESULT hr = Call("get_TagString", "TagString", "Toolbar", m_label);
    return FAILED(hr) ? hr : NewBstr(m_record->tagString, tag);
  }
  HRESULT get_Visible(VARIANT_BOOL* visible) override {
    if (!visible) return E_POINTER;
    *visible = VARIANT_FALSE;
    const HRESULT hr = Call("get_Visible", "Visible", "Toolbar", m_label);
    if (SUCCEEDED(hr)) *visible = m_record->visible ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
  }
  HRESULT put_Visible(VARIANT_BOOL visible) override {
    // The write has its own key, "Toolbar.put", so a fault can hit it without hitting get_Visible.
    // The journal gets the raw number: VARIANT_TRUE shows as "-1".
    const HRESULT hr = Call("put_Visible", "Visible", "Toolbar.put", m_label, std::to_string(visible));
    // Any nonzero value counts as visible, and get_Visible later answers it as VARIANT_TRUE.
    if (SUCCEEDED(hr)) m_record->visible = visible != VARIANT_FALSE;
    return hr;
  }
  HRESULT get_Left(int* left) override {
    if (!left) return E_POINTER;
    *left = 0;
    const HRESULT hr = Call("get_Left", "Left", "Toolbar", m_label);
    if (SUCCEEDED(hr)) *left = m_record->left;
    return hr;
  }
  HRESULT get_Top(int* top) override {
    if (!top) return E_POINTER;
    *top = 0;
    const HRESULT hr = Call("get_Top", "Top", "Toolbar", m_label);
    if (SUCCEEDED(hr)) *top = m_record->top;
    return hr;
  }
  HRESULT Float(int top, int left, int numberFloatRows) override {
    const HRESULT hr = Call("Float", "Float", "Toolbar", m_label,
                            std::to_string(top) + " " + std::to_string(left) + " " + std::to_string(numberFloatRows));
    // A failed call leaves the record as it was. The journal argument keeps the parameter order,
    // top before left: Float(10, 20, 1) is written as "10 20 1".
    if (FAILED(hr)) return hr;
    m_record->floating = true;
    m_record->top = top;
    m_record->left = left;
    m_record->floatRows = numberFloatRows;
    return hr;
  }

 protected:
  const IID& InterfaceId() const override { return IID_IAcadToolbar; }

 private:
  std::shared_ptr<AutomationToolbar> m_record;
  std::string m_label;
};

// Shares the group record instead of copying its list, so count and look-up follow the live group.
// As in Toolbar, the label depends on m_group being declared first.
class Toolbars final : public HostComObject<IAcadToolbars> {
 public:
  explicit Toolbars(std::shared_ptr<GroupRecord> group)
      : m_group(std::move(group)), m_label("Toolbars " + Utf8(m_group->name)) {}

  HRESULT get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    const HRESULT hr = Call("get_Count", "Count", "Toolbars", m_label);
    if (SUCCEEDED(hr)) *count = static_cast<LONG>(m_group->toolbars.size());
    return hr;
  }
  HRESULT Item(VARIANT index, IAcadToolbar** toolbar) override {
    if (!toolbar) return E_POINTER;
    *toolbar = nullptr;
    const std::optional<ItemKey> key = KeyOf(index);
    // Journaled before the key is judged: an unsupported VARIANT type shows as "?" and only then
    // gives E_INVALIDARG.
    const HRESULT hr = Call("Item", "Item", "Toolbars", m_label, key ? key->text : "?");
    if (FAILED(hr)) return hr;
    if (!key) return E_INVALIDARG;
    const auto& toolbars = m_group->toolbars;
    // Positions count from 0: with three toolbars, 2 finds the last, while 3 or -1 matches nothing
    // and falls through to E_INVALIDARG. Names compare without regard to case, and the first of
    // several equal names wins.
    for (std::size_t i = 0; i < toolbars.size(); ++i) {
      const bool match = key->index ? static_cast<LONG>(i) == *key->index
                                    : kvs::standin::CompareNoCase(toolbars[i]->name, key->name) == 0;
      if (!match) continue;
      *toolbar = new Toolbar(toolbars[i], m_group->name);
      return S_OK;
    }
    return E_INVALIDARG;
  }

 protected:
  const IID& InterfaceId() const override { return IID_IAcadToolbars; }

 private:
  std::shared_ptr<GroupRecord> m_group;
  std::string m_label;
};

class MenuGroup final : public HostComObject<IAcadMenuGroup> {
 public:
  explicit MenuGroup(std::shared_ptr<GroupRecord> group)
      : m_group(std::move(group)), m_label("MenuGroup " + Utf8(m_group->name)) {}

  HRESULT get_Name(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    const HRESULT hr = Call("get_Name", "Name", "MenuGroup", m_label);
    return FAILED(hr) ? hr : NewBstr(m_group->name, name);
  }
  HRESULT get_Toolbars(IAcadToolbars** toolbars) override {
    if (!toolbars) return E_POINTER;
    *toolbars = nullptr;
    const HRESULT hr = Call("get_Toolbars", "Toolbars", "MenuGroup", m_label);
    // The new object starts with a count of 1, and that reference belongs to the caller.
    if (SUCCEEDED(hr)) *toolbars = new Toolbars(m_group);
    return hr;
  }

 protected:
  const IID& InterfaceId() const override { return IID_IAcadMenuGroup; }

 private:
  std::shared_ptr<GroupRecord> m_group;
  std::string m_label;
};

// Holds no data and asks State() on each call, so an object obtained earlier sees groups added
// later and finds none after a reset.
class MenuGroups final : public HostComObject<IAcadMenuGroups> {
 public:
  HRESULT get_Count(LONG* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    const HRESULT hr = Call("get_Count", "Count", "MenuGroups", "MenuGroups");
    if (SUCCEEDED(hr)) *count = static_cast<LONG>(State().groups.size());
    return hr;
  }
  HRESULT Item(VARIANT index, IAcadMenuGroup** group) override {
    if (!group) return E_POINTER;
    *group = nullptr;
    const std::optional<ItemKey> key = KeyOf(index);
    const HRESULT hr = Call("Item", "Item", "MenuGroups", "MenuGroups", key ? key->text : "?");
    if (FAILED(hr)) return hr;
    if (!key) return E_INVALIDARG;
    const auto& groups = State().groups;
    // Same rules as Toolbars::Item. addMenuGroup accepts a repeated name, and the later group of
    // that name can then be reached only by its index.
    for (std::size_t i = 0; i < groups.size(); ++i) {
      const bool match = key->index ? static_cast<LONG>(i) == *key->index
                                    : kvs::standin::CompareNoCase(groups[i]->name, key->name) == 0;
      if (!match) continue;
      *group = new MenuGroup(groups[i]);
      return S_OK;
    }
    return E_INVALIDARG;
  }

 protected:
  const IID& InterfaceId() const override { return IID_IAcadMenuGroups; }
};

class PreferencesFiles final : public HostComObject<IAcadPreferencesFiles> {
 public:
  HRESULT get_SupportPath(BSTR* path) override {
    if (!path) return E_POINTER;
    *path = nullptr;
    const HRESULT hr = Call("get_SupportPath", "SupportPath", "Files", "Files");
    return FAILED(hr) ? hr : NewBstr(State().supportPath, path);
  }
  HRESULT put_SupportPath(BSTR path) override {
    // A null path is taken as the empty string, so it clears the support path.
    const std::u16string value = path ? std::u16string(path) : std::u16string();
    const HRESULT hr = Call("put_SupportPath", "SupportPath", "Files.put", "Files", Utf8(value));
    if (SUCCEEDED(hr)) State().supportPath = value;
    return hr;
  }

 protected:
  const IID& InterfaceId() const override { return IID_IAcadPreferencesFiles; }
};

class Preferences final : public HostComObject<IAcadPreferences> {
 public:
  HRESULT get_Files(IAcadPreferencesFiles** files) override {
    if (!files) return E_POINTER;
    *files = nullptr;
    const HRESULT hr = Call("get_Files", "Files", "Preferences", "Preferences");
    if (SUCCEEDED(hr)) *files = new PreferencesFiles();
    return hr;
  }

 protected:
  const IID& InterfaceId() const override { return IID_IAcadPreferences; }
};

// Does not look at applicationPresent; only AcadGetIDispatch does. An application object already
// handed out therefore keeps working after the flag is turned off.
class Application final : public HostComObject<IAcadApplication> {
 public:
  HRESULT get_MenuGroups(IAcadMenuGroups** groups) override {
    if (!groups) return E_POINTER;
    *groups = nullptr;
    const HRESULT hr = Call("get_MenuGroups", "MenuGroups", "Application", "Application");
    if (SUCCEEDED(hr)) *groups = new MenuGroups();
    return hr;
  }
  HRESULT get_Preferences(IAcadPreferences** preferences) override {
    if (!preferences) return E_POINTER;
    *preferences = nullptr;
    const HRESULT hr = Call("get_Preferences", "Preferences", "Application", "Application");
    if (SUCCEEDED(hr)) *preferences = new Preferences();
    return hr;
  }

 protected:
  const IID& InterfaceId() const override { return IID_IAcadApplication; }
};

}  // namespace

namespace kvs::standin::host {

// The fault is asked first so that the journal line can tell the outcome. Hiding toolbar T of
// group G under a fault writes "Toolbar G/T 0 failed"; an empty argument is left out together with
// its space.
HRESULT AutomationCall(const char* call, const char* member, const std::string& key,
                       const std::string& object, const std::string& argument) {
  const std::optional<HRESULT> failed = Fault(member, key);
  std::string text = object;
  if (!argument.empty()) text += " " + argument;
  if (failed) text += " failed";
  kvs::testing::record("host.automation", call, std::move(text));
  return failed ? *failed : S_OK;
}

IAcadApplication* MakeAutomationApplication() { return new Application(); }

// A reference to the live value: writing through it changes what get_SupportPath answers, with no
// journal line and no fault check.
std::u16string& AutomationSupportPath() { return State().supportPath; }

}  // namespace kvs::standin::host

IAcadApplication* AcadGetIDispatch(BOOL) {
  const bool present = State().applicationPresent;
  // Asked even when the application is absent. The fault's status is not passed on: absence and a
  // fault both journal "none" and answer null.
  const std::optional<HRESULT> failed = Fault("Application", "Application");
  kvs::testing::record("host.automation", "AcadGetIDispatch", present && !failed ? "" : "none");
  if (!present || failed) return nullptr;
  return new Application();
}

namespace kvs::testing::host {

void setAutomationApplicationPresent(bool present) { State().applicationPresent = present; }

// Copies the toolbars into records of the model, so the caller's vector is free afterwards. The
// answer is the group's position from 0, the same index that MenuGroups::Item and
// menuGroupToolbars take.
int addMenuGroup(const std::u16string& name, const std::vector<AutomationToolbar>& toolbars) {
  auto group = std::make_shared<GroupRecord>();
  group->name = name;
  for (const AutomationToolbar& toolbar : toolbars) group->toolbars.push_back(std::make_shared<AutomationToolbar>(toolbar));
  State().groups.push_back(std::move(group));
  return static_cast<int>(State().groups.size()) - 1;
}

std::vector<AutomationToolbar> menuGroupToolbars(int groupIndex) {
  const auto& groups = State().groups;
  // The negative test must come first, since the cast would turn -1 into a huge position. The
  // indexing below relies on misuse not returning.
  if (groupIndex < 0 || static_cast<std::size_t>(groupIndex) >= groups.size())
    kvs::testing::misuse("menuGroupToolbars of a missing group " + std::to_string(groupIndex));
  std::vector<AutomationToolbar> toolbars;
  // Copies the records, so the answer is a snapshot that later calls on the Toolbar objects do not
  // change.
  for (const auto& toolbar : groups[static_cast<std::size_t>(groupIndex)]->toolbars) toolbars.push_back(*toolbar);
  return toolbars;
}

std::vector<std::u16string> menuGroupNames() {
  std::vector<std::u16string> names;
  for (const auto& group : State().groups) names.push_back(group->name);
  return names;
}

std::u16string supportPath() { return State().supportPath; }

}  // namespace kvs::testing::host
