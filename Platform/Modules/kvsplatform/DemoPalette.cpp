// The demo tool window: a static control the tab manager holds while the platform runs.
#include "DemoPalette.h"

#include <IKvNativeGate.h>
#include <IKvTabManager.h>
#include <KvTyp/KvTyp.h>
#include <Windows/User.h>

#include <cstdint>

namespace kvs::standin::platform {

namespace {

// The tool window the platform hands to the tab manager. It lives as long as the module; the tab
// manager's references are counted only to be answered.
class DemoToolWindow final : public IKvWindow {
 public:
  ULONG AddRef() override { return static_cast<ULONG>(++m_refs); }
  ULONG Release() override { return static_cast<ULONG>(--m_refs); }
  HWND GetHwnd() override { return m_hwnd; }
  HRESULT Notify(std::int32_t /*code*/, void* /*argument*/, std::int32_t /*extra*/) override { return S_OK; }

  bool Create() {
    if (!m_hwnd)
      m_hwnd = ::CreateWindowExW(0, u"Static", kDemoPaletteName, WS_POPUP, 0, 0, 200, 300, nullptr, nullptr,
                                 nullptr, nullptr);
    return m_hwnd != nullptr;
  }
  void Destroy() {
    if (m_hwnd && ::IsWindow(m_hwnd)) ::DestroyWindow(m_hwnd);
    m_hwnd = nullptr;
  }

 private:
  HWND m_hwnd = nullptr;
  int m_refs = 1;
};

DemoToolWindow s_window;

}  // namespace

HRESULT AddDemoPalette() {
  IKvTabManager* tabs = gpKvNativeGate ? gpKvNativeGate->GetTabManager() : nullptr;
  if (!tabs || !s_window.Create()) return E_FAIL;
  const HRESULT added = tabs->AddTab(&s_window, kDemoPaletteName, 0, nullptr);
  if (FAILED(added)) s_window.Destroy();
  return added;
}

void DestroyDemoPalette() {
  s_window.Destroy();
}

}  // namespace kvs::standin::platform
