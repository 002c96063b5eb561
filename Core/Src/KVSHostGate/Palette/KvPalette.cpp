// The tab manager's palette: one tool window, its notices and its place in the layout groups.
#include "Palette/KvPalette.h"

#include "Palette/CAcadTabManager.h"
#include "PropManager2/PlatformReady.h"

#include <KvxCtl/KvxCtl.h>
#include <Windows/WindowPos.h>

#include <cstdint>

IMPLEMENT_DYNCREATE(KvPalette, CAdUiPalette)

namespace {

// Notification 4 with the argument to the palette's tool window, the palette being the tab manager's
// current one for the call's duration. A tab removed inside the notice keeps its palette and set until
// the host's call is over.
void NotifyPalette(KvPalette* palette, std::intptr_t argument) {
  IKvWindow* window = palette ? palette->GetToolWindow() : nullptr;
  if (!window) return;
  CAcadTabManager* manager = CAcadTabManager::Live();
  KvPalette* previous = nullptr;
  if (manager) {
    previous = manager->SetCurrentPalette(palette);
    manager->BeginPaletteNotice();
  }
  MObjPtr<IKvWindow> held(window);  // the notice may take the palette's own reference away
  held->Notify(KVS_TAB_NOTIFY_PALETTE, reinterpret_cast<void*>(argument), 0);
  // The tab manager lives as long as the module that is running this code.
  if (manager) {
    manager->SetCurrentPalette(previous);
    manager->EndPaletteNotice();
  }
}

}  // namespace

KvPalette::~KvPalette() {
  if (!m_pWindow) return;
  if (CAcadTabManager* manager = CAcadTabManager::Live()) manager->ForgetPalette(m_pWindow.p, this);
  m_pWindow.Release();
}

MObjPtr<IKvWindow> KvPalette::DetachToolWindow() {
  MObjPtr<IKvWindow> window = m_pWindow;
  m_pWindow.Release();
  return window;
}

LRESULT KvPalette::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == KVS_WM_DELETE_DEFERRED_TABS) {
    // This palette may be among what is deleted: nothing of it is used afterwards.
    if (CAcadTabManager* manager = CAcadTabManager::Live()) manager->DeleteDeferred();
    return 0;
  }
  const LRESULT result = CAdUiPalette::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE && m_pWindow) {
    RECT client{};
    GetClientRect(&client);
    ::MoveWindow(m_pWindow->GetHwnd(), client.left, client.top, client.right - client.left,
                 client.bottom - client.top, TRUE);
  }
  return result;
}

void KvPalette::OnSetActive() {
  CAdUiPalette::OnSetActive();
  NotifyPaletteActivated(this);
  if (CAcadTabManager* manager = CAcadTabManager::Live()) manager->MoveToFrontOfGroup(GetName().GetString());
}

BOOL KvPalette::OnKillActive() {
  CAdUiPalette::OnKillActive();
  NotifyPaletteDeactivated(this);
  return TRUE;
}

BOOL KvPalette::CanFrameworkTakeFocus() { return KvCanFrameworkTakeFocus(GetSafeHwnd()); }

KvPalette* AsKvPalette(CWnd* window) {
  return window && window->IsKindOf(RUNTIME_CLASS(KvPalette)) ? static_cast<KvPalette*>(window) : nullptr;
}

void NotifyPaletteActivated(KvPalette* palette) {
  if (gbPlatformReady) NotifyPalette(palette, 1);
}

void NotifyPaletteDeactivated(KvPalette* palette) { NotifyPalette(palette, 0); }
