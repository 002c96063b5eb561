// The class registry: the host's own classes, registered classes, the graveyard and the reset.
#include "rx/ClassRegistry.h"

#include <Host/AcEdReactor.h>

#include "module/HostReset.h"

#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>

namespace kvs::standin::host {

namespace {

// Specs registered by the host's sources; never destroyed, as static registrars fill it at load.
std::vector<HostClassSpec>& Specs() {
  // Keeps the process's class descriptors, name dictionaries and services behind one instance made
  // on first use. Static registrars store specs here; the registry's constructor turns them into
  // linked descriptors, and a spec that arrives later is made and linked at once. Classes added
  // through Register get their parent only when BuildHierarchy runs. Delete and Restore retire
  // descriptors without freeing them, so pointers cached elsewhere stay readable. Restore then
  // rebuilds the dictionaries from the host lists.
  static auto* specs = new std::vector<HostClassSpec>;
  return *specs;
}

ClassRegistry*& Made() {
  // Handed out by reference so that AddSpec and RestoreIfMade can test whether the registry exists
  // without creating it.
  static ClassRegistry* registry = nullptr;
  return registry;
}

std::u16string OrEmpty(const ACHAR* text) { return text ? std::u16string(text) : std::u16string(); }

}  // namespace

void RxMisuse(const std::string& message) {
  // Outside a test this simply returns, so every caller needs its own fallback after the call.
  if (kvs::testing::active()) kvs::testing::misuse(message);
}

ClassData& LiveData(const AcRxClass* aClass, const char* operation) {
  ClassData& data = kvsRxClassAccess::Of(aClass);
  if (data.deleted)
    RxMisuse(std::string(operation) + " on the deleted class " + kvs::testing::text(data.name));
  // The data comes back even for a deleted class, because the descriptor is kept and RxMisuse may
  // return.
  return data;
}

ClassRegistry& ClassRegistry::Instance() {
  if (!Made()) Made() = new ClassRegistry;  // never destroyed: modules may still ask at process exit
  EnsureReset();
  return *Made();
}

void ClassRegistry::RestoreIfMade() {
  if (Made()) Made()->Restore();
}

void ClassRegistry::AddSpec(const HostClassSpec& spec) {
  Specs().push_back(spec);
  // Before the registry exists, storing the spec is enough, as the constructor goes through the
  // whole list.
  if (!Made()) return;
  Made()->MakeHostClass(spec);
  if (AcRxClass* made = Made()->HostClassNamed(spec.name)) Made()->LinkHostClass(made);
}

ClassRegistry::ClassRegistry()
    : m_system(::new NameDictionary(false)),
      m_classes(::new NameDictionary(true)),
      m_services(::new NameDictionary(false)),
      m_linker(::new AcRxDynamicLinker) {
  for (const HostClassSpec& spec : Specs()) MakeHostClass(spec);
  // A second pass, so a class may name a parent whose spec comes later in the list.
  for (const auto& [name, aClass] : m_hostClasses) LinkHostClass(aClass);
  m_system->Put(ACRX_CLASS_DICTIONARY, m_classes);
  m_system->Put(ACRX_SERVICE_DICTIONARY, m_services);
  AddHostService(u"DynamicLinker", m_linker);
  // Made() is still null while the constructor runs, so nothing called from it may go through
  // Instance(), which would start building another registry.
  AddHostService(ACED_EDITOR_OBJ, kvsAcedEditor());
}

void ClassRegistry::MakeHostClass(const HostClassSpec& spec) {
  if (!spec.name || m_hostClasses.count(spec.name)) return;  // the first definition of a name wins
  AcRxClass* aClass = kvsRxClassAccess::Make();
  ClassData& data = kvsRxClassAccess::Of(aClass);
  data.name = spec.name;
  data.parentName = OrEmpty(spec.parent);
  data.dxfName = OrEmpty(spec.dxfName);
  data.constructor = spec.constructor;
  data.host = true;
  m_hostClasses[data.name] = aClass;
  m_classes->Put(data.name, aClass);
}

void ClassRegistry::LinkHostClass(AcRxClass* aClass) {
  ClassData& data = kvsRxClassAccess::Of(aClass);
  // Looks the parent up by name each time, so a repeated call during the reset also restores a
  // link that was changed or cleared.
  data.parent = data.parentName.empty() ? nullptr : HostClassNamed(data.parentName);
  // Host classes defined before their parent's source registered: link the children now.
  for (const auto& [name, other] : m_hostClasses) {
    ClassData& child = kvsRxClassAccess::Of(other);
    if (!child.parent && child.parentName == data.name) child.parent = aClass;
  }
}

AcRxClass* ClassRegistry::HostClassNamed(const std::u16string& name) const {
  auto it = m_hostClasses.find(name);
  return it == m_hostClasses.end() ? nullptr : it->second;
}

AcRxClass* ClassRegistry::Register(ClassData data) {
  if (data.name.empty()) {
    RxMisuse("newAcRxClass without a class name");
    return nullptr;
  }
  // acrx_abort throws, so a name already in the dictionary, a host class's included, stops here
  // before a descriptor is made.
  if (m_classes->Find(data.name)) acrx_abort(u"Class mismatch");
  AcRxClass* aClass = kvsRxClassAccess::Make();
  kvsRxClassAccess::Of(aClass) = std::move(data);
  // Read back from the descriptor, since data has been moved from.
  const ClassData& made = kvsRxClassAccess::Of(aClass);
  m_madeClasses.push_back(aClass);
  m_classes->Put(made.name, aClass);
  using kvs::testing::text;
  kvs::testing::record("host.classes", "register",
                       text(made.name) + "|" + text(made.parentName) + "|" + std::to_string(made.dwgVersion) +
                           "|" + std::to_string(made.maintenanceVersion) + "|" +
                           std::to_string(made.proxyFlags) + "|" + text(made.dxfName) + "|" +
                           text(made.appName));
  return aClass;
}

void ClassRegistry::Delete(AcRxClass* aClass) {
  if (!aClass) return;
  ClassData& data = kvsRxClassAccess::Of(aClass);
  if (data.deleted) return RxMisuse("deleteAcRxClass of the deleted class " + kvs::testing::text(data.name));
  for (const auto& [name, entry] : m_classes->Entries()) {
    const ClassData& other = kvsRxClassAccess::Of(static_cast<const AcRxClass*>(entry));
    // Only linked children block the deletion; a class that merely names this one as its parent,
    // with no hierarchy built yet, does not.
    if (other.parent == aClass && entry != aClass)
      return RxMisuse("deleteAcRxClass of " + kvs::testing::text(data.name) + ", the parent of " +
                      kvs::testing::text(name));
  }
  // The name may have been removed or given to another class through the dictionary, so the entry
  // goes only if it still points to this class.
  if (m_classes->Find(data.name) == aClass) m_classes->Erase(data.name);
  data.deleted = true;
  // Without a parent, a derivation walk from the retired class ends at the class itself.
  data.parent = nullptr;
  data.extensions.clear();
  kvs::testing::record("host.classes", "delete", kvs::testing::text(data.name));
}

void ClassRegistry::BuildHierarchy() {
  kvs::testing::record("host.classes", "build", "");
  for (const auto& [name, entry] : m_classes->Entries()) {
    AcRxClass* aClass = static_cast<AcRxClass*>(entry);
    ClassData& data = kvsRxClassAccess::Of(aClass);
    if (data.parentName.empty()) continue;
    // Looked up by name among host and registered classes alike, so the order of registration does
    // not matter.
    auto* parent = static_cast<AcRxClass*>(m_classes->Find(data.parentName));
    if (!parent) {
      RxMisuse("acrxBuildClassHierarchy: the parent " + kvs::testing::text(data.parentName) + " of " +
               kvs::testing::text(name) + " is unknown");
      continue;
    }
    // Links that already hold are not journaled: a second build with no changes records only
    // "build".
    if (data.parent == parent) continue;
    data.parent = parent;
    kvs::testing::record("host.classes", "link", kvs::testing::text(name) + "|" + kvs::testing::text(data.parentName));
  }
}

void ClassRegistry::AddHostExtension(AcRxClass* aClass, AcRxClass* protocolClass, AcRxObject* extension) {
  ClassData& data = kvsRxClassAccess::Of(aClass);
  auto same = [protocolClass](const ClassData::Extension& e) { return e.first == protocolClass; };
  // An earlier extension for the same protocol is replaced in both lists: extensions serves
  // lookups now, and hostExtensions is what Restore copies back.
  std::erase_if(data.hostExtensions, same);
  std::erase_if(data.extensions, same);
  data.hostExtensions.emplace_back(protocolClass, extension);
  data.extensions.emplace_back(protocolClass, extension);
}

void ClassRegistry::AddHostService(const std::u16string& name, AcRxObject* service) {
  std::erase_if(m_hostServices, [&name](const auto& entry) { return entry.first == name; });
  m_hostServices.emplace_back(name, service);
  m_services->Put(name, service);
}

AcRxService* ClassRegistry::RegisterService(const std::u16string& name) {
  if (m_services->Find(name)) return nullptr;
  // Made with the global new, not the host-heap operator of AcRxObject, so it must be freed with
  // the global delete, as Restore does.
  auto* service = ::new AcRxService;
  m_madeServices.push_back(service);
  m_services->Put(name, service);
  kvs::testing::record("host.classes", "registerService", kvs::testing::text(name));
  return service;
}

// The classes made by the test retire to the graveyard; the host's own classes return to their names,
// parents and extensions; the registry and the service dictionary hold the host's own entries again.
void ClassRegistry::Restore() {
  // The list is not emptied, so classes retired by an earlier reset pass through again, with the
  // same result.
  for (AcRxClass* aClass : m_madeClasses) {
    ClassData& data = kvsRxClassAccess::Of(aClass);
    data.deleted = true;
    data.parent = nullptr;
    data.extensions.clear();
  }
  m_classes->Clear();
  for (const auto& [name, aClass] : m_hostClasses) {
    ClassData& data = kvsRxClassAccess::Of(aClass);
    data.deleted = false;
    // Overwriting the list drops what addX attached and brings back host extensions that delX
    // removed.
    data.extensions = data.hostExtensions;
    m_classes->Put(name, aClass);
  }
  for (const auto& [name, aClass] : m_hostClasses) LinkHostClass(aClass);
  m_system->Clear();
  m_system->Put(ACRX_CLASS_DICTIONARY, m_classes);
  m_system->Put(ACRX_SERVICE_DICTIONARY, m_services);
  m_services->Clear();
  for (const auto& [name, service] : m_hostServices) m_services->Put(name, service);
  // Freed only after the dictionaries were cleared and refilled, so none of their entries points
  // to a deleted service.
  for (AcRxService* service : m_madeServices) ::delete service;
  m_madeServices.clear();
}

// ---- Host class definitions ---------------------------------------------------------------------

HostClassRegistrar::HostClassRegistrar(const HostClassSpec& spec) { ClassRegistry::AddSpec(spec); }

AcRxClass* HostClass(const ACHAR* name) {
  // The first lookup builds the registry. For an unknown name the caller gets null when the misuse
  // report returns.
  AcRxClass* aClass = ClassRegistry::Instance().HostClassNamed(OrEmpty(name));
  if (!aClass) RxMisuse("no host class " + kvs::testing::text(OrEmpty(name)));
  return aClass;
}

void AddHostExtension(AcRxClass* aClass, AcRxClass* protocolClass, AcRxObject* extension) {
  ClassRegistry::Instance().AddHostExtension(aClass, protocolClass, extension);
}

void AddHostService(const ACHAR* name, AcRxObject* service) {
  ClassRegistry::Instance().AddHostService(OrEmpty(name), service);
}

}  // namespace kvs::standin::host
