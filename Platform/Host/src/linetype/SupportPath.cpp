// The host's support path: what the automation chain answers, and its test control.
#include <Host/AcSupportPath.h>
#include <Host/Testing/SupportPathTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

namespace kvs::standin::host {

namespace {

std::u16string& SupportPath() {
  static auto* path = new std::u16string;
  return *path;
}

// Registers the per-test reset (empty support path) under the test main, once.
void EnsureSupportPathReset() {
  static bool registered = false;
  if (registered || !kvs::testing::active()) return;
  registered = true;
  kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.supportPath",
                              [] { SupportPath().clear(); });
}

}  // namespace

SupportPathStep readSupportPath(std::u16string& path) {
  path.clear();
  EnsureSupportPathReset();
  static constexpr struct {
    const char* point;
    SupportPathStep step;
  } kSteps[] = {
      {"host.automation.Preferences", SupportPathStep::kPreferences},
      {"host.automation.Files", SupportPathStep::kFiles},
      {"host.automation.SupportPath", SupportPathStep::kSupportPath},
  };
  for (const auto& step : kSteps) {
    if (kvs::testing::faults().check(step.point)) return step.step;
  }
  path = SupportPath();
  return SupportPathStep::kNone;
}

}  // namespace kvs::standin::host

namespace kvs::testing::host {

void setSupportPath(std::u16string path) {
  kvs::standin::host::EnsureSupportPathReset();
  kvs::standin::host::SupportPath() = std::move(path);
}

}  // namespace kvs::testing::host
