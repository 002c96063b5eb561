// The viewport tool bar: a small modal pop-up shown at the mouse over a paper-space viewport, with
// buttons that activate the viewport, refresh the dimension scale of what it shows, clip it, lock or
// unlock it and zoom it to fit, beside the platform's scale control that edits its scale.
#pragma once

#include <KvxCtl/CxToolBar.h>
#include <MFC/AfxDialog.h>
#include <Windows/HelpInfo.h>
#include <Windows/ToolTips.h>

#include <Host/AcDb.h>

// The tool bar's buttons, in their order on the bar.
inline constexpr UINT IDC_VIEWPORT_ACTIVATE = 30001;
inline constexpr UINT IDC_VIEWPORT_REFRESH_DIMENSIONS = 30000;
inline constexpr UINT IDC_VIEWPORT_CUT = 30004;
inline constexpr UINT IDC_VIEWPORT_LOCK = 30002;
inline constexpr UINT IDC_VIEWPORT_ZOOM_ALL = 30003;
inline constexpr UINT IDC_VIEWPORT_TOOLBAR = 0xE800;

class CdlgViewport : public CDialog {
 public:
  // Reads the viewport's scale (1 / its custom scale) and lock state; a viewport that cannot be opened
  // leaves the scale 1.0 and unlocked. x, y: the click's screen position.
  CdlgViewport(AcDbObjectId viewport, int x, int y, CWnd* parent = nullptr);
  ~CdlgViewport() override;

  // Shows the lock state (the lock button's image, "Zoom all" and the scale control enabled only while
  // unlocked); with write the viewport is locked or unlocked.
  void SetLocked(BOOL locked, bool write);
  // Keeps the scale; with write the viewport's custom scale becomes 1 / scale.
  void SetScale(double scale, bool write);
  // Every model-space entity shown in the viewport on a visible layer: dimensions, leaders and feature
  // control frames take the tool bar's scale as their dimension scale; then the viewport is redrawn.
  void RefreshDimensions();

  double Scale() const { return m_scale; }
  BOOL Locked() const { return m_locked; }
  CxToolBar& ToolBar() { return m_toolBar; }

  // A message 0x118 passing through closes the dialog with OK.
  BOOL PreTranslateMessage(MSG* message) override;

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  // The scale control's change: SetScale with the new value and write; 0.
  LRESULT OnScaleChanged(WPARAM wParam, LPARAM lParam);
  BOOL OnHelp(HELPINFO* info);
  // The button's tool tip (at most 80 units); 0 for an id that is no button.
  LRESULT OnToolTipText(NMTTDISPINFOW* info);
  void Activate();
  void Cut();
  void ZoomAll();
  void PlaceControls();
  HWND ScaleControl() const;

  AcDbObjectId m_viewport;
  double m_scale = 1.0;
  BOOL m_locked = FALSE;
  int m_x = 0;
  int m_y = 0;
  CxToolBar m_toolBar;
};
