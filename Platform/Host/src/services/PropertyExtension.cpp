// The property palette's extension factory on the database class: command protocols and their
// property managers.
#include <Host/AcOpm.h>
#include <Host/AcAp.h>
#include <Host/Testing/AppServicesTesting.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Variant.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"
#include "rx/HostClass.h"
#include "services/PerInstanceProperties.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

KVS_HOST_DEFINE_ABSTRACT_CLASS(OPMPropertyExtension, AcRxObject)
KVS_HOST_DEFINE_ABSTRACT_CLASS(OPMPropertyExtensionFactory, AcRxObject)

static const kvs::standin::host::HostClassRegistrar kvsHostClassRegistrar_AcDbDatabase(
    kvs::standin::host::HostClassSpec{u"AcDbDatabase", u"AcRxObject", nullptr, nullptr});

namespace {

// A command's property manager over the properties a test gave; counted as COM objects are, but
// owned by the command's record (never deleted by Release).
class CommandPropertyManager final : public IPropertyManager {
 public:
  CommandPropertyManager(std::u16string command, std::vector<IDynamicProperty*> properties)
      : m_command(std::move(command)), m_properties(std::move(properties)) {
    for (IDynamicProperty* property : m_properties)
      if (property) property->AddRef();
  }
  ~CommandPropertyManager() {
    for (IDynamicProperty* property : m_properties)
      if (property) property->Release();
  }
  CommandPropertyManager(const CommandPropertyManager&) = delete;
  CommandPropertyManager& operator=(const CommandPropertyManager&) = delete;

  HRESULT QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IID_IUnknown) return E_NOINTERFACE;
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++m_refs; }
  ULONG Release() override { return m_refs > 0 ? --m_refs : 0; }

  HRESULT GetDynamicProperty(LONG index, IDynamicProperty** property) override {
    if (!property) return E_INVALIDARG;
    *property = nullptr;
    if (index < 0 || static_cast<std::size_t>(index) >= m_properties.size()) return E_INVALIDARG;
    IDynamicProperty* found = m_properties[static_cast<std::size_t>(index)];
    if (!found) return E_FAIL;
    found->AddRef();
    *property = found;
    return S_OK;
  }
  HRESULT GetDynamicPropertyCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(m_properties.size());
    return S_OK;
  }
  HRESULT AddProperty(IDynamicProperty* property) override {
    kvs::testing::record("host.opm", "AddProperty", Describe(property));
    if (!property || Find(property) != m_properties.end()) return E_INVALIDARG;
    property->AddRef();
    m_properties.push_back(property);
    return S_OK;
  }
  HRESULT RemoveProperty(IDynamicProperty* property) override {
    kvs::testing::record("host.opm", "RemoveProperty", Describe(property));
    const auto found = property ? Find(property) : m_properties.end();
    if (found == m_properties.end()) return E_INVALIDARG;
    m_properties.erase(found);
    property->Release();
    return S_OK;
  }

 private:
  std::vector<IDynamicProperty*>::iterator Find(IDynamicProperty* property) {
    return std::find(m_properties.begin(), m_properties.end(), property);
  }
  // "<command> <display name>" for the journal.
  std::string Describe(IDynamicProperty* property) const {
    std::string name;
    BSTR shown = nullptr;
    if (property && SUCCEEDED(property->GetDisplayName(&shown)) && shown) name = kvs::standin::ToUtf8(shown);
    SysFreeString(shown);
    return kvs::standin::ToUtf8(m_command) + " " + name;
  }

  std::u16string m_command;
  std::vector<IDynamicProperty*> m_properties;
  ULONG m_refs = 0;
};

struct CommandRecord;

class CommandProtocol final : public OPMPropertyExtension {
 public:
  explicit CommandProtocol(CommandRecord& record) : m_record(record) {}
  IPropertyManager* GetPropertyManager() override;

 private:
  CommandRecord& m_record;
};

// The protocol is a member, not a host-heap object: a command's record lives until the reset, after the
// end-of-test check of the host heap.
struct CommandRecord {
  std::unique_ptr<CommandPropertyManager> manager;
  CommandProtocol protocol{*this};
  CommandRecord() = default;
  CommandRecord(const CommandRecord&) = delete;
  CommandRecord& operator=(const CommandRecord&) = delete;
};

IPropertyManager* CommandProtocol::GetPropertyManager() { return m_record.manager.get(); }

// Commands by upper-cased global name.
std::map<std::u16string, std::unique_ptr<CommandRecord>>& Commands() {
  static auto* commands = [] {
    auto* made = new std::map<std::u16string, std::unique_ptr<CommandRecord>>();
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.opmCommands", [made] { made->clear(); });
    return made;
  }();
  return *commands;
}

// A command's record, made on first use with an empty property manager, as every command of the host
// has one.
CommandRecord& Record(const std::u16string& name) {
  const std::u16string key = kvs::standin::ToUpper(name);
  std::unique_ptr<CommandRecord>& record = Commands()[key];
  if (!record) {
    record = std::make_unique<CommandRecord>();
    record->manager = std::make_unique<CommandPropertyManager>(key, std::vector<IDynamicProperty*>());
  }
  return *record;
}

class DatabasePropertyFactory final : public OPMPropertyExtensionFactory {
 public:
  OPMPropertyExtension* CreateOPMCommandProtocol(const ACHAR* globalCommand, LONG) override {
    if (!globalCommand || !*globalCommand) return nullptr;
    return &Record(globalCommand).protocol;
  }
};

}  // namespace

IPropertyManager* OPMPropertyExtension::GetPropertyManager() { return nullptr; }

Acad::ErrorStatus acDocManagerSetPropertyDocument(AcApDocument* document) {
  kvs::testing::record("host.opm", "SetPropertyDocument",
                       document ? kvs::standin::ToUtf8(document->fileName()) : std::string("null"));
  return document ? Acad::eOk : Acad::eInvalidInput;
}

OPMPropertyExtension* OPMPropertyExtensionFactory::CreateOPMCommandProtocol(const ACHAR*, LONG) { return nullptr; }

AcRxClass* AcDbDatabase::desc() {
  static AcRxClass* const cached = [] {
    AcRxClass* databaseClass = kvs::standin::host::HostClass(u"AcDbDatabase");
    static DatabasePropertyFactory factory;
    kvs::standin::host::AddHostExtension(databaseClass, OPMPropertyExtensionFactory::desc(), &factory);
    kvs::standin::host::AddPerInstancePropertyExtensions(databaseClass);
    return databaseClass;
  }();
  return cached;
}

namespace kvs::testing::host {

void setCommandProperties(const std::u16string& command, const std::vector<IDynamicProperty*>& properties) {
  CommandRecord& record = Record(command);
  record.manager.reset();
  if (!properties.empty())
    record.manager = std::make_unique<CommandPropertyManager>(kvs::standin::ToUpper(command), properties);
}

void giveCommandPropertyManager(const std::u16string& command) {
  CommandRecord& record = Record(command);
  record.manager = std::make_unique<CommandPropertyManager>(kvs::standin::ToUpper(command),
                                                            std::vector<IDynamicProperty*>());
}

std::vector<IDynamicProperty*> commandProperties(const std::u16string& command) {
  std::vector<IDynamicProperty*> held;
  const auto found = Commands().find(kvs::standin::ToUpper(command));
  if (found == Commands().end() || !found->second->manager) return held;
  IPropertyManager* manager = found->second->manager.get();
  LONG count = 0;
  manager->GetDynamicPropertyCount(&count);
  for (LONG i = 0; i < count; ++i) {
    IDynamicProperty* property = nullptr;
    manager->GetDynamicProperty(i, &property);
    held.push_back(property);
    if (property) property->Release();
  }
  return held;
}

}  // namespace kvs::testing::host
