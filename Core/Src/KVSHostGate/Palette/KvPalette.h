// The host palette that carries one platform tool window for the tab manager: the window fills the
// palette, and the palette's activation reaches the window as notification 4 and moves its name to the
// front of its layout group.
#pragma once

#include <Host/AdUiPalette.h>
#include <IKvTabManager.h>
#include <KvsPtr.h>

class KvPalette : public CAdUiPalette {
  DECLARE_DYNCREATE(KvPalette)

 public:
  KvPalette() = default;
  // Holds the tool window (one reference taken).
  explicit KvPalette(IKvWindow* window) : m_pWindow(window) {}
  // Forgets the tab manager's map entry of the tool window it holds and releases the window.
  ~KvPalette() override;

  // After WM_SIZE the tool window fills the palette's client area.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The activation notice; the name moves to the front of its layout group, which is saved.
  void OnSetActive() override;
  // The deactivation notice; TRUE.
  BOOL OnKillActive() override;
  BOOL CanFrameworkTakeFocus() override;

  // The tool window held; null when detached.
  IKvWindow* GetToolWindow() const { return m_pWindow.p; }
  // Hands the tool window's reference to the caller; the palette holds none after.
  MObjPtr<IKvWindow> DetachToolWindow();
  // Holds the tool window again (a removal the host refused).
  void AttachToolWindow(const MObjPtr<IKvWindow>& window) { m_pWindow = window; }

 private:
  MObjPtr<IKvWindow> m_pWindow;
};

// "Is a KvPalette" by run-time class: the palette, or null.
KvPalette* AsKvPalette(CWnd* window);

// Notification 4 with argument 1 to the palette's tool window, while the platform is ready; the tab
// manager's current palette is the palette for the call's duration.
void NotifyPaletteActivated(KvPalette* palette);
// The same with argument 0, whether or not the platform is ready.
void NotifyPaletteDeactivated(KvPalette* palette);
