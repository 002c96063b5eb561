// COM initialisation: a count of CoInitialize calls that CoUninitialize must bring back to zero.
#include <Windows/Com.h>
#include <Windows/Testing/Testing.h>

#include <string>

namespace {

int s_initCount = 0;

// The Windows reset clears the count; the end check reports an unbalanced test.
void EnsureComHooks() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.com", [] { s_initCount = 0; });
  kvs::testing::registerEndCheck("win.com", []() -> std::vector<std::string> {
    if (s_initCount == 0) return {};
    return {"CoInitialize was called " + std::to_string(s_initCount) + " more time(s) than CoUninitialize"};
  });
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) {
  if (reserved) return E_INVALIDARG;
  EnsureComHooks();
  return s_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
  EnsureComHooks();
  if (s_initCount > 0) {
    --s_initCount;
    return;
  }
  if (kvs::testing::active()) kvs::testing::misuse("CoUninitialize without a matching CoInitialize");
}
