// The property palette's extension factory on the database class: command protocols and their
// property managers.
#include <Host/AcOpm.h>
#include <Host/Testing/AppServicesTesting.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"
#include "rx/HostClass.h"
#include "services/PerInstanceProperties.h"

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
  explicit CommandPropertyManager(std::vector<IDynamicProperty*> properties) : m_properties(std::move(properties)) {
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

 private:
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

struct CommandRecord {
  std::unique_ptr<CommandPropertyManager> manager;
  CommandProtocol* protocol = nullptr;  // made on the first ask; a host-heap object
  CommandRecord() = default;
  CommandRecord(const CommandRecord&) = delete;
  CommandRecord& operator=(const CommandRecord&) = delete;
  ~CommandRecord() { delete protocol; }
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

CommandRecord& Record(const std::u16string& name) {
  std::unique_ptr<CommandRecord>& record = Commands()[kvs::standin::ToUpper(name)];
  if (!record) record = std::make_unique<CommandRecord>();
  return *record;
}

class DatabasePropertyFactory final : public OPMPropertyExtensionFactory {
 public:
  OPMPropertyExtension* CreateOPMCommandProtocol(const ACHAR* globalCommand, LONG) override {
    if (!globalCommand || !*globalCommand) return nullptr;
    CommandRecord& record = Record(globalCommand);
    if (!record.protocol) record.protocol = new CommandProtocol(record);
    return record.protocol;
  }
};

}  // namespace

IPropertyManager* OPMPropertyExtension::GetPropertyManager() { return nullptr; }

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
  if (!properties.empty()) record.manager = std::make_unique<CommandPropertyManager>(properties);
}

}  // namespace kvs::testing::host
