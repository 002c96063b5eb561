// The browser library loaded into the test process, for making and reading the databases the tool
// works on.
#include "BrowserLibrary.h"

#include <Windows/Kernel.h>
#include <Windows/Testing/Journal.h>
#include <kvsbrowser/KvBrowser.h>

#include <vector>

namespace {

template <class Proc>
Proc Export(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)))
                : nullptr;
}

}  // namespace

std::u16string Wide(const std::filesystem::path& path) {
  return path.u16string();
}

BrowserLibrary::BrowserLibrary() : m_module(LoadLibraryW(u"kvsbrowser.dll")) {}

BrowserLibrary::~BrowserLibrary() {
  if (m_module) FreeLibrary(m_module);
}

bool BrowserLibrary::Seed(const std::filesystem::path& path) const {
  auto seed = Export<KvBrowserSeedSampleProc>(m_module, "KvBrowserSeedSample");
  return seed && seed(Wide(path).c_str()) == 0;
}

bool BrowserLibrary::SeedVersion(const std::filesystem::path& path, int version) const {
  auto seed = Export<KvBrowserSeedVersionProc>(m_module, "KvBrowserSeedVersion");
  return seed && seed(Wide(path).c_str(), version) == 0;
}

bool BrowserLibrary::SetCurrentUserRole(const std::filesystem::path& path, int role) const {
  auto setUser = Export<KvBrowserSetUserProc>(m_module, "KvBrowserSetUser");
  return setUser && setUser(Wide(path).c_str(), nullptr, role) == 0;
}

std::string BrowserLibrary::Describe(const std::filesystem::path& path) const {
  auto describe = Export<KvBrowserDescribeProc>(m_module, "KvBrowserDescribe");
  if (!describe) return "<unreadable>";
  const std::u16string file = Wide(path);
  const int needed = describe(file.c_str(), nullptr, 0);
  if (needed <= 0) return "<unreadable>";
  std::vector<WCHAR> buffer(static_cast<std::size_t>(needed));
  if (describe(file.c_str(), buffer.data(), needed) != needed) return "<unreadable>";
  return kvs::testing::text(std::u16string_view(buffer.data(), static_cast<std::size_t>(needed - 1)));
}
