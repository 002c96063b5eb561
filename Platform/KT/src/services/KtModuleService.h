// The module service behind ordinal 628: registrations of platform-module tables by cookie.
#pragma once

#include <KT/KtServices.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kvs::standin::kt {

class KtModuleService final : public IKtModuleService {
 public:
  static KtModuleService& Instance();

  HRESULT RegisterModules(std::uintptr_t* cookie, const KtModuleEntry* table, const WCHAR* folder,
                          BOOL interactive, KtModuleCallback callback, BOOL load, BOOL force) override;
  HRESULT UnregisterModules(std::uintptr_t cookie, const KtModuleEntry* table, BOOL interactive,
                            KtModuleCallback callback, BOOL force) override;

  // One line per registration still open (the end-of-test check).
  std::vector<std::string> OpenRegistrations() const;
  // Forgets every registration without freeing anything (the module table's reset unloads).
  void Reset();

 private:
  struct Registration {
    std::u16string folder;
    std::vector<std::pair<std::u16string, HMODULE>> loaded;  // load order
  };

  std::map<std::uintptr_t, Registration> m_registrations;
  std::uintptr_t m_lastCookie = 0;
};

}  // namespace kvs::standin::kt
