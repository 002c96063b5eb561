// The framework's process-wide resource handle.
#include <MFC/AfxResource.h>

#include <MFC/AfxWin.h>
#include <Windows/Testing/Testing.h>

#include <optional>

namespace {

// The handle set last; empty until set. The reset empties it.
std::optional<HINSTANCE>& SetHandle() {
  static auto* handle = [] {
    auto* made = new std::optional<HINSTANCE>();
    kvs::testing::registerReset(kvs::testing::ResetOrder::MFC, "mfc.resourceHandle", [made] { made->reset(); });
    return made;
  }();
  return *handle;
}

}  // namespace

HINSTANCE AfxGetResourceHandle() {
  const std::optional<HINSTANCE>& handle = SetHandle();
  return handle ? *handle : AfxGetInstanceHandle();
}

void AfxSetResourceHandle(HINSTANCE resource) { SetHandle() = resource; }
