// A loadable module that registers a reset and an end check of the shared test support, as a layer
// that only modules load does on first use.
#include <Windows/Testing/Testing.h>

extern "C" __attribute__((visibility("default"))) void HookProbeRegister() {
  kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "probe.hooks", [] {});
  kvs::testing::registerEndCheck("probe.hooks", [] { return std::vector<std::string>{"probe ran"}; });
}
