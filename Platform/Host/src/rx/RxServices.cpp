// The system registry, the dictionaries and services, class registration and the abort hook.
#include "rx/ClassRegistry.h"

#include <Windows/Testing/Journal.h>

#include <cstdio>

using kvs::standin::host::ClassData;
using kvs::standin::host::ClassRegistry;

// Offers the registry to callers as free functions, and implements the dynamic linker, the abort
// exception and the casts of the dictionary and service classes. Each function that needs the
// registry reaches it through Instance(), so the first such call builds it. newAcRxClass turns its
// arguments into a ClassData record and hands it to Register; acrxBuildClassHierarchy must follow
// before the new class has a parent. The linker's calls only journal the application id and
// succeed.
KVS_HOST_DEFINE_CLASS_WITH(AcRxDictionary, AcRxObject, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcRxService, AcRxObject, nullptr, nullptr)
KVS_HOST_DEFINE_CLASS_WITH(AcRxDynamicLinker, AcRxService, nullptr, nullptr)

namespace {

std::u16string OrEmpty(const ACHAR* text) { return text ? std::u16string(text) : std::u16string(); }

// "0x<hex>" of an application id.
std::string AppId(const void* appId) {
  // Room to spare: "0x", at most 16 hex digits of a 64-bit value and the terminator take 19
  // characters. An id of 4096 becomes "0x1000".
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "0x%llx",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(appId)));
  return buffer;
}

bool LinkerCall(const char* operation, const void* appId) {
  kvs::testing::record("host.classes", operation, AppId(appId));
  return true;
}

}  // namespace

AcRxDictionary* AcRxDictionary::cast(const AcRxObject* object) {
  // isKindOf follows the parent links, so an object of a derived class passes as well; a null
  // object gives null.
  return object && object->isKindOf(desc()) ? const_cast<AcRxDictionary*>(static_cast<const AcRxDictionary*>(object))
                                            : nullptr;
}

AcRxService* AcRxService::cast(const AcRxObject* object) {
  return object && object->isKindOf(desc()) ? const_cast<AcRxService*>(static_cast<const AcRxService*>(object))
                                            : nullptr;
}

AcRxDynamicLinker* AcRxDynamicLinker::cast(const AcRxObject* object) {
  return object && object->isKindOf(desc())
             ? const_cast<AcRxDynamicLinker*>(static_cast<const AcRxDynamicLinker*>(object))
             : nullptr;
}

bool AcRxDynamicLinker::unlockApplication(void* appId) const { return LinkerCall("unlockApplication", appId); }
bool AcRxDynamicLinker::lockApplication(void* appId) const { return LinkerCall("lockApplication", appId); }
bool AcRxDynamicLinker::registerAppMDIAware(void* appId) const { return LinkerCall("registerAppMDIAware", appId); }
bool AcRxDynamicLinker::registerAppNotMDIAware(void* appId) const {
  return LinkerCall("registerAppNotMDIAware", appId);
}

AcRxAbort::AcRxAbort(std::u16string message)
    : m_message(std::move(message)), m_utf8(kvs::testing::text(m_message)) {}

// The text belongs to the exception object and is valid only as long as that object lives.
const char* AcRxAbort::what() const noexcept { return m_utf8.c_str(); }

void acrx_abort(const ACHAR* message) {
  std::u16string text = OrEmpty(message);
  // Journaled before the throw, because the text is then moved into the exception. The function
  // never returns normally.
  kvs::testing::record("host.classes", "abort", kvs::testing::text(text));
  throw AcRxAbort(std::move(text));
}

AcRxDictionary* acrxSysRegistry() { return &ClassRegistry::Instance().SystemRegistry(); }
AcRxDictionary* kvsAcrxClassDictionary() { return &ClassRegistry::Instance().Classes(); }
AcRxDictionary* kvsAcrxServiceDictionary() { return &ClassRegistry::Instance().Services(); }
AcRxDynamicLinker* kvsAcrxDynamicLinker() { return ClassRegistry::Instance().Linker(); }

AcRxClass* acrxFindAcRxClass(const ACHAR* className) {
  // A null or unknown name gives null without a misuse report, since both at() and cast() pass
  // null on.
  return AcRxClass::cast(kvsAcrxClassDictionary()->at(className));
}

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int dwgVersion,
                        int maintenanceVersion, int proxyFlags, AcRxPseudoConstructor pseudoConstructor,
                        const ACHAR* dxfName, const ACHAR* appName, AppNameChangeFuncPtr callback) {
  ClassData data;
  data.name = OrEmpty(className);
  // Only the parent's name is stored here; the parent pointer stays null until the hierarchy is
  // built, so the parent may be registered later.
  data.parentName = OrEmpty(parentClassName);
  data.dwgVersion = dwgVersion;
  data.maintenanceVersion = maintenanceVersion;
  data.proxyFlags = proxyFlags;
  data.constructor = pseudoConstructor;
  data.dxfName = OrEmpty(dxfName);
  data.appName = OrEmpty(appName);
  data.callback = callback;
  // Register aborts on a name already in use and returns null for an empty one when its misuse
  // report returns.
  return ClassRegistry::Instance().Register(std::move(data));
}

AcRxClass* newAcRxClass(const ACHAR* className, const ACHAR* parentClassName, int proxyFlags,
                        AcRxPseudoConstructor pseudoConstructor, const ACHAR* dxfName, const ACHAR* appName) {
  // The short form registers the class with both version numbers 0 and no callback.
  return newAcRxClass(className, parentClassName, 0, 0, proxyFlags, pseudoConstructor, dxfName, appName, nullptr);
}

void deleteAcRxClass(AcRxClass* aClass) { ClassRegistry::Instance().Delete(aClass); }

void acrxBuildClassHierarchy() { ClassRegistry::Instance().BuildHierarchy(); }

AcRxService* acrxRegisterService(const ACHAR* serviceName) {
  // An empty name is refused like a null one. A name already taken is no misuse: RegisterService
  // then just returns null.
  if (!serviceName || !*serviceName) {
    kvs::standin::host::RxMisuse("acrxRegisterService without a name");
    return nullptr;
  }
  return ClassRegistry::Instance().RegisterService(serviceName);
}

bool acrxServiceIsRegistered(const ACHAR* serviceName) {
  // The null test comes first so that the result is plainly false for a missing name.
  return serviceName && kvsAcrxServiceDictionary()->at(serviceName) != nullptr;
}
