// The process's class registry: every run-time class, the system registry and the graveyard.
#pragma once

#include "rx/HostClass.h"
#include "rx/NameDictionary.h"

#include <Host/AcRx.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// What a class descriptor holds.
struct AcRxClass::Data {
  std::u16string name;
  std::u16string parentName;
  std::u16string dxfName;
  std::u16string appName;
  int dwgVersion = 0;
  int maintenanceVersion = 0;
  int proxyFlags = 0;
  AcRxPseudoConstructor constructor = nullptr;
  AppNameChangeFuncPtr callback = nullptr;
  AcRxClass* parent = nullptr;  // linked parent
  bool host = false;  // one of the host's own classes
  bool deleted = false;  // in the graveyard
  using Extension = std::pair<const AcRxClass*, AcRxObject*>;
  std::vector<Extension> extensions;
  std::vector<Extension> hostExtensions;  // what the reset restores
};

// The registry's access to the private parts of a class descriptor.
class kvsRxClassAccess {
 public:
  using Data = AcRxClass::Data;
  static AcRxClass* Make() { return ::new AcRxClass(); }
  static Data& Of(const AcRxClass* aClass) { return *aClass->m_data; }
};

namespace kvs::standin::host {

using ClassData = kvsRxClassAccess::Data;

// Logs and throws StandInMisuse under the test main; does nothing in programs (the caller then goes on
// with its documented default).
void RxMisuse(const std::string& message);
// The data of a class that is still in use; using a deleted class is misuse.
ClassData& LiveData(const AcRxClass* aClass, const char* operation);

// Implementation notes: made on first use and never destroyed. The host's own classes are made from
// the specs their sources registered, linked to their parents at once, and kept for the process;
// classes made with newAcRxClass are retired to the graveyard (never freed) when deleted or reset.
class ClassRegistry {
 public:
  static ClassRegistry& Instance();
  // Restores the host's own classes, extensions and services, when the registry exists.
  static void RestoreIfMade();
  // The host class specs registered so far (static registrars may run before the registry exists).
  static void AddSpec(const HostClassSpec& spec);

  NameDictionary& SystemRegistry() { return *m_system; }
  NameDictionary& Classes() { return *m_classes; }
  NameDictionary& Services() { return *m_services; }
  AcRxDynamicLinker* Linker() { return m_linker; }

  AcRxClass* HostClassNamed(const std::u16string& name) const;
  AcRxClass* Register(ClassData data);
  void Delete(AcRxClass* aClass);
  void BuildHierarchy();
  void AddHostExtension(AcRxClass* aClass, AcRxClass* protocolClass, AcRxObject* extension);
  void AddHostService(const std::u16string& name, AcRxObject* service);
  AcRxService* RegisterService(const std::u16string& name);

 private:
  ClassRegistry();
  void MakeHostClass(const HostClassSpec& spec);
  void LinkHostClass(AcRxClass* aClass);
  void Restore();

  NameDictionary* m_system;
  NameDictionary* m_classes;
  NameDictionary* m_services;
  AcRxDynamicLinker* m_linker;
  std::map<std::u16string, AcRxClass*> m_hostClasses;
  std::vector<AcRxClass*> m_madeClasses;  // by newAcRxClass, live or retired
  std::vector<std::pair<std::u16string, AcRxObject*>> m_hostServices;
  std::vector<AcRxService*> m_madeServices;  // by acrxRegisterService, freed by the reset
};

}  // namespace kvs::standin::host
