// The holder of KT's module service, and KT's exports by ordinal.
#pragma once

#include <KT/KT.h>
#include <Windows/Types.h>

#include <cstdint>

// An export of the already loaded KT by ordinal; null when KT or the export is missing.
FARPROC GetKtExport(WORD ordinal);

// An export's address as the function type the caller knows it by.
template <class Proc>
Proc ExportAs(FARPROC address) {
  return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(address));
}

// KT's module-service interface, taken once when the tool starts (export 628, no arguments), and the
// registration of the platform modules with it: from start (RegisterModules) to exit
// (UnregisterModules). Without KT or its export the service is null and both do nothing.
class KtModuleServices {
 public:
  // Takes KT's handle (loading "KT.DLL" by name only when it is missing) and asks it for the service.
  KtModuleServices();
  KtModuleServices(const KtModuleServices&) = delete;
  KtModuleServices& operator=(const KtModuleServices&) = delete;

  IKtModuleService* Service() const { return m_pService; }

  // Loads "kvdata.dll" (not checked), then registers the platform modules with the program's folder
  // (ending with its separator); the cookie is kept until UnregisterModules.
  void RegisterModules(const WCHAR* programFolder);
  // Unregisters the modules of the kept cookie, clears it, then frees "kvdata.dll".
  void UnregisterModules();

 private:
  IKtModuleService* m_pService = nullptr;
  std::uintptr_t m_nCookie = 0;
  HMODULE m_hKvData = nullptr;
};

// The tool's holder (the first global built, the last destroyed).
extern KtModuleServices gKtModuleServices;
