// The holder of KT's module service, and KT's exports by ordinal.
#include "KtModuleServices.h"

#include <Windows/Kernel.h>

namespace {

constexpr const WCHAR* kKtModule = u"KT.DLL";
constexpr const WCHAR* kKvDataModule = u"kvdata.dll";

// The platform modules the tool registers; the second value marks the platform's own layers.
const KtModuleEntry kPlatformModules[] = {
    {u"KVGEL.DLL", 0, -1, {}},    {u"KVTYP.DLL", 0, -1, {}},     {u"KVXCTL.DLL", 0, -1, {}},
    {u"KVSPARAMS.DLL", 0, 0, {}}, {u"KVSBROWSER.DLL", 0, 0, {}}, {nullptr, 0, 0, {}},
};

// The module service's callback: the tool needs no word about each module.
void IgnoreModule(const WCHAR* /*moduleName*/, BOOL /*loaded*/) {}

}  // namespace

FARPROC GetKtExport(WORD ordinal) {
  HMODULE kt = GetModuleHandleW(kKtModule);
  return kt ? GetProcAddress(kt, MAKEINTRESOURCEA(ordinal)) : nullptr;
}

KtModuleServices::KtModuleServices() {
  HMODULE kt = GetModuleHandleW(kKtModule);
  if (!kt) kt = LoadLibraryW(kKtModule);
  if (!kt) return;
  auto getService =
      ExportAs<KtGetModuleServiceProc>(GetProcAddress(kt, MAKEINTRESOURCEA(KT_ORDINAL_MODULE_SERVICE)));
  if (getService) m_pService = getService();
}

void KtModuleServices::RegisterModules(const WCHAR* programFolder) {
  if (!m_pService) return;
  m_hKvData = LoadLibraryW(kKvDataModule);
  m_pService->RegisterModules(&m_nCookie, kPlatformModules, programFolder, FALSE, IgnoreModule, TRUE, FALSE);
}

void KtModuleServices::UnregisterModules() {
  if (!m_pService) return;
  // Whatever the cookie, as the service itself answers an unknown one.
  m_pService->UnregisterModules(m_nCookie, kPlatformModules, FALSE, IgnoreModule, FALSE);
  m_nCookie = 0;
  if (m_hKvData) FreeLibrary(m_hKvData);
  m_hKvData = nullptr;
}
