// The scale bar: a floating dock control bar of the host that holds the scale dialog, and the command
// "Scale" that makes it and then shows or hides it. Whether the bar is meant to be shown is its shown
// flag, remembered in the setting "ShowScaleDialog" of the settings object "KVSHostGate".
#pragma once

#include <Host/AcUiDockControlBar.h>

class CScaleDlg;

class CScaleCB : public CAcUiDockControlBar {
 public:
  CScaleCB() = default;
  // Deletes the child dialog.
  ~CScaleCB() override;

  // 1 while the bar is meant to be visible.
  int ShownFlag() const { return m_shown; }
  void SetShownFlag(int shown) { m_shown = shown; }
  CScaleDlg* Child() const { return m_child; }
  // Takes the dialog (owned from now on); with both windows the floating frame is sized around the
  // dialog's frame, which becomes the content size.
  void SetChild(CScaleDlg* child);

  // The child covers the bar's client area.
  void SizeChanged(CRect* rect, BOOL floating, int flags) override;
  // The user closed the bar: the shown flag drops.
  BOOL OnClosing() override;
  // The content size, when the child has a window.
  bool GetFloatingMinSize(long* width, long* height) override;
  // The rectangle keeps its top-left corner and takes the content size.
  void GetFloatingRect(CRect* rect) override;

 protected:
  // Writes the shown flag to the settings (when the dialog exists) and destroys the child's window.
  void OnDestroy() override;
  void OnShowWindow(BOOL show, UINT status) override;
  void OnWindowPosChanged(WINDOWPOS* position) override;

 private:
  int m_shown = 0;
  CScaleDlg* m_child = nullptr;
  int m_contentWidth = 0;
  int m_contentHeight = 0;
};

// The one scale bar and its dialog's window handle (null until the first "Scale"); never reset while the
// module is loaded.
extern CScaleCB* gScaleBar;

// The command "Scale": nothing under context flag bit 24; else makes the bar and its dialog on the first
// run (floated at the top-left corner of its window) and shows or hides it on later runs; the shown
// flag goes to the setting "ShowScaleDialog".
void ScaleBarCommand(void* argument);
// Writes "ShowScaleDialog" = shown to the settings object "KVSHostGate", when the context has it.
void WriteShowScaleDialog(int shown);
