// The property palette's per-instance property sources and the per-class lists of their names, both
// protocol extensions of the database class.
#include "services/PerInstanceProperties.h"

#include <Host/AcOpm.h>
#include <Host/Testing/AppServicesTesting.h>
#include <Host/Testing/OpmTesting.h>

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"
#include "rx/HostClass.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <Windows/SafeArray.h>

// Joins two tables kept in one process-wide PropertyState: property sources by name, and lists of
// source names by class name. OPMPerInstancePropertySources fills the first, and the extensions
// that ExtensionFactory makes for each class fill the second. AddPerInstancePropertyExtensions
// hangs the sources object and the factory on the database class, which is where callers find
// them. The two tables are filled independently, and classPropertySources brings them together by
// walking a class and its parents.
KVS_HOST_DEFINE_ABSTRACT_CLASS(OPMPerInstancePropertySources, AcRxObject)
KVS_HOST_DEFINE_ABSTRACT_CLASS(OPMPerInstancePropertyExtension, AcRxObject)
KVS_HOST_DEFINE_ABSTRACT_CLASS(OPMPerInstancePropertyExtensionFactory, AcRxObject)

namespace {

using kvs::testing::text;

struct PropertyState {
  // A vector and not a map, so that propertySourceNames lists the sources in the order they were
  // added.
  std::vector<std::pair<std::u16string, IPropertySource*>> sources;  // one reference each
  std::map<std::u16string, std::vector<std::u16string>> classNames;  // by class name
  bool refusing = false;
  kvs::testing::host::ObjectSourceNamesAnswer namesAnswer = kvs::testing::host::ObjectSourceNamesAnswer::Names;

  void Reset() {
    // Released over a copy: a source's Release may reach back into the host.
    auto held = std::move(sources);
    sources.clear();
    for (auto& [name, source] : held) source->Release();
    // The extension objects themselves survive a reset. They hold only a class name, so one handed
    // out earlier goes on with an empty list.
    classNames.clear();
    refusing = false;
    namesAnswer = kvs::testing::host::ObjectSourceNamesAnswer::Names;
  }
};

PropertyState& State() {
  static auto* state = [] {
    auto* made = new PropertyState();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.perInstanceProperties",
                                  [made] { made->Reset(); });
    return made;
  }();
  return *state;
}

// Names match exactly, case included. The iterator is good only until the next add or removal, and
// a miss is the end of the live vector.
auto FindSource(const std::u16string& name) {
  auto& sources = State().sources;
  return std::find_if(sources.begin(), sources.end(), [&name](const auto& entry) { return entry.first == name; });
}

// Overrides nothing: the base class members defined further down do the work on the shared state.
class Sources final : public OPMPerInstancePropertySources {};

// The extension of one class: its list lives in the state, keyed by the class name.
class ClassExtension final : public OPMPerInstancePropertyExtension {
 public:
  explicit ClassExtension(std::u16string className) : m_className(std::move(className)) {}

  bool AddObjectPropertySourceName(const ACHAR* name) override {
    if (!name || !*name) return false;
    std::vector<std::u16string>& names = State().classNames[m_className];
    // Recorded before the duplicate test, so adding a name twice gives two journal lines, the
    // second call answering false.
    kvs::testing::record("host.opm", "AddObjectPropertySourceName", text(m_className) + " " + text(name));
    if (std::find(names.begin(), names.end(), name) != names.end()) return false;
    names.emplace_back(name);
    return true;
  }

  bool RemoveObjectPropertySourceName(const ACHAR* name) override {
    if (!name) return false;
    kvs::testing::record("host.opm", "RemoveObjectPropertySourceName", text(m_className) + " " + text(name));
    // Adding keeps names unique, so at most one entry goes. Asking for an unknown class creates an
    // empty list, which classPropertySourceNames reports just like a missing one.
    return std::erase(State().classNames[m_className], std::u16string(name)) > 0;
  }

  bool GetObjectPropertySourceNames(IUnknown* /*object*/, VARIANT* names) override {
    using kvs::testing::host::ObjectSourceNamesAnswer;
    if (!names) return false;
    // VariantInit frees nothing, so the VARIANT passed in must not still own a string or array.
    // From here on a refusal leaves it VT_EMPTY.
    VariantInit(names);
    if (State().namesAnswer == ObjectSourceNamesAnswer::Refuse) return false;
    if (State().namesAnswer == ObjectSourceNamesAnswer::NotAnArray) {
      // Answers success with a type that is not an array, so a caller has to test vt before it
      // uses parray.
      names->vt = VT_I4;
      return true;
    }
    const std::vector<std::u16string>& listed = State().classNames[m_className];
    // A class without names gives a valid array of no elements, and the answer is still true.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(listed.size()));
    if (!array) return false;
    for (LONG at = 0; at < static_cast<LONG>(listed.size()); ++at) {
      BSTR name = SysAllocString(listed[at].c_str());
      const HRESULT put = name ? SafeArrayPutElement(array, &at, name) : E_OUTOFMEMORY;
      // SafeArrayPutElement stores its own copy of the string, so this one is freed on success and
      // failure alike; SysFreeString accepts null.
      SysFreeString(name);
      if (FAILED(put)) {
        // Destroying the array also frees the strings already put in it.
        SafeArrayDestroy(array);
        return false;
      }
    }
    // Set only once the array is complete. It then belongs to the caller, who frees it with
    // VariantClear.
    names->vt = VT_ARRAY | VT_BSTR;
    names->parray = array;
    return true;
  }

 private:
  std::u16string m_className;
};

class ExtensionFactory final : public OPMPerInstancePropertyExtensionFactory {
 public:
  OPMPerInstancePropertyExtension* CreateOPMPerInstancePropertyExtension(AcRxClass* aClass) override {
    if (!aClass) return nullptr;
    const std::u16string name = aClass->name();
    // The first name is the key, the second the constructor's argument. A class asked for again
    // gets the same extension, and map nodes do not move, so earlier pointers stay valid as
    // classes are added.
    return &m_extensions.try_emplace(name, name).first->second;  // kept for the process
  }

 private:
  std::map<std::u16string, ClassExtension> m_extensions;
};

}  // namespace

bool OPMPerInstancePropertySources::AddPropertySourceAPI(const ACHAR* name, IPropertySource* source) {
  const std::u16string key = name ? name : u"";
  PropertyState& state = State();
  // A name already taken is refused, not replaced: to swap a source, remove the old one first.
  const bool accepted = source && !key.empty() && !state.refusing && FindSource(key) == state.sources.end();
  kvs::testing::record("host.opm", "AddPropertySourceAPI", text(key) + (accepted ? " accepted" : " refused"));
  if (!accepted) return false;
  // The table takes its own reference; the caller keeps the one it had.
  source->AddRef();
  state.sources.emplace_back(key, source);
  return true;
}

IPropertySource* OPMPerInstancePropertySources::GetPropertySourceAPI(const ACHAR* name) {
  if (!name) return nullptr;
  const auto found = FindSource(name);
  // No reference is added: a caller that keeps the pointer past a removal or reset must AddRef it.
  return found == State().sources.end() ? nullptr : found->second;
}

bool OPMPerInstancePropertySources::RemovePropertySourceAPI(const ACHAR* name) {
  const std::u16string key = name ? name : u"";
  const auto found = FindSource(key);
  const bool present = found != State().sources.end();
  kvs::testing::record("host.opm", "RemovePropertySourceAPI", text(key) + (present ? " removed" : " absent"));
  if (!present) return false;
  // The pointer is copied out because the erase invalidates the iterator. Releasing last means
  // that code reached from the source's Release no longer finds it listed.
  IPropertySource* source = found->second;
  State().sources.erase(found);
  source->Release();
  return true;
}

// The three base members refuse; ClassExtension overrides them with the working versions.
bool OPMPerInstancePropertyExtension::AddObjectPropertySourceName(const ACHAR*) { return false; }

bool OPMPerInstancePropertyExtension::RemoveObjectPropertySourceName(const ACHAR*) { return false; }

bool OPMPerInstancePropertyExtension::GetObjectPropertySourceNames(IUnknown*, VARIANT* names) {
  if (names) VariantInit(names);
  return false;
}

OPMPerInstancePropertyExtension*
OPMPerInstancePropertyExtensionFactory::CreateOPMPerInstancePropertyExtension(AcRxClass*) {
  return nullptr;
}

namespace kvs::standin::host {

void AddPerInstancePropertyExtensions(AcRxClass* databaseClass) {
  // Static because the class is given their addresses, which must outlive this call.
  static Sources sources;
  static ExtensionFactory factory;
  AddHostExtension(databaseClass, OPMPerInstancePropertySources::desc(), &sources);
  AddHostExtension(databaseClass, OPMPerInstancePropertyExtensionFactory::desc(), &factory);
}

}  // namespace kvs::standin::host

namespace kvs::testing::host {

void refusePropertySources(bool refuse) { State().refusing = refuse; }

void setObjectSourceNamesAnswer(ObjectSourceNamesAnswer answer) { State().namesAnswer = answer; }

std::vector<std::u16string> propertySourceNames() {
  std::vector<std::u16string> names;
  for (const auto& [name, source] : State().sources) names.push_back(name);
  return names;
}

IPropertySource* propertySource(const std::u16string& name) {
  const auto found = FindSource(name);
  return found == State().sources.end() ? nullptr : found->second;
}

std::vector<std::u16string> classPropertySourceNames(const std::u16string& className) {
  const auto& names = State().classNames;
  // Uses find and not the index operator, so that asking about a class does not create a list for
  // it.
  const auto found = names.find(className);
  return found == names.end() ? std::vector<std::u16string>() : found->second;
}

std::vector<IPropertySource*> classPropertySources(const AcRxClass* aClass) {
  std::vector<IPropertySource*> sources;
  // The class's own names come before its parents'. If the class lists A and B, its parent lists B
  // and C, and no source is registered as A, the answer is the sources of B and C, each once. The
  // pointers are borrowed.
  for (const AcRxClass* at = aClass; at; at = at->myParent()) {
    for (const std::u16string& name : classPropertySourceNames(at->name())) {
      IPropertySource* source = propertySource(name);
      if (source && std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
    }
  }
  return sources;
}

}  // namespace kvs::testing::host
