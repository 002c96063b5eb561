// The host's dock control bar and its dialog base, headless.
//
// Implementation notes:
// - Create makes three windows: a floating frame (a hidden tool window owned by the parent frame), a
//   dock bar filling the frame's client area and the bar's own window filling the dock bar; the floating
//   frame is the bar window's grandparent. A bar made with the main frame's window as parent joins the
//   frame's control bars. The bar does not float until the frame's FloatControlBar, which moves the
//   floating frame's top-left corner to the point and shows the frame and the bar. ShowControlBar of a
//   floating dock control bar shows or hides its floating frame with it.
// - WM_SIZE of the bar's window calls SizeChanged with the window's client rectangle;
//   InitFloatingPosition gives the floating frame that window rectangle (screen coordinates) and
//   fits the dock bar and the bar into its client area. WM_CLOSE of the floating frame calls the bar's
//   OnClosing and, when it answers TRUE, hides the bar and the frame.
// - WM_CLOSE of the bar's window destroys it. The bar's WM_DESTROY takes it out of the frame's control bars and posts WM_CLOSE to the floating
//   frame, which destroys it; the bar's destructor destroys whatever window is left.
// - Journal "host.ui" (windows named by their text): "EnableDocking <bar> 0x<sides>",
//   "RestoreControlBar <bar> 0x<dock bar>", "SetToolID <bar> <GUID>", "FloatControlBar <bar> <x>,<y>
//   0x<alignment>", "InitFloatingPosition <bar> <l>,<t>,<r>,<b>", "OnClosing <bar>".
// - CAcUiDialog is the modeless or modal CDialog of MFC/AfxDialog.h; the host's keep-focus message
//   (WM_ACAD_KEEPFOCUS) reaches OnAcadKeepFocus, whose base answers TRUE (the dialog keeps the focus).
#pragma once

#include <Host/AcBase.h>
#include <Host/AdUiPalette.h>
#include <MFC/Afx.h>
#include <MFC/AfxDialog.h>

inline constexpr UINT WM_ACAD_KEEPFOCUS = 28929;
inline constexpr DWORD CBRS_ALIGN_TOP_FLOAT = 0x2000;  // FloatControlBar's alignment of a floating bar

class KVS_HOST_API CAcUiDockControlBar : public CWnd {
 public:
  CAcUiDockControlBar() = default;
  // Leaves the main frame's control bars and destroys the windows left.
  ~CAcUiDockControlBar() override;

  // The three windows (see the notes); the rectangle is the floating frame's. FALSE when the bar has a
  // window already or the windows cannot be made.
  virtual BOOL Create(CWnd* parent, LPCWSTR title, UINT id, DWORD style, const RECT& rect);

  void SetToolID(const GUID* id);
  GUID GetToolID() const { return m_toolId; }
  void EnableDocking(DWORD sides);
  DWORD GetDockingSides() const { return m_dockingSides; }
  BOOL RestoreControlBar(UINT dockBarId = 0xE81C, const RECT* rect = nullptr);
  BOOL IsFloating() const { return m_floating; }
  // The main frame when the bar is one of its control bars, else null.
  CAdUiMainFrame* GetDockingFrame() const;
  // The floating frame's window rectangle (screen coordinates); the dock bar and the bar fill it.
  void InitFloatingPosition(const RECT* rect);
  // The floating frame window (null without one).
  HWND FloatingFrame() const;

  // The bar's client area changed; the base does nothing.
  virtual void SizeChanged(CRect* rect, BOOL floating, int flags);
  // The user closes the floating frame; TRUE lets it hide. The base answers TRUE.
  virtual BOOL OnClosing();
  // The smallest floating size; the base leaves the values and answers false.
  virtual bool GetFloatingMinSize(long* width, long* height);
  // The floating rectangle the bar wants; the base leaves it.
  virtual void GetFloatingRect(CRect* rect);

 protected:
  void OnSize(UINT type, int cx, int cy) override;
  // WM_CLOSE destroys the bar's window (the windows' default processing of it).
  void OnClose() override;
  // Leaves the frame's control bars and posts WM_CLOSE to the floating frame.
  void OnDestroy() override;

 private:
  friend class CAdUiMainFrame;
  friend class CAcUiFloatingFrame;
  void Fit();
  void Float(CPoint point);

  CWnd* m_frame = nullptr;    // a CAcUiFloatingFrame
  CWnd* m_dockBar = nullptr;
  GUID m_toolId = GUID_NULL;
  DWORD m_dockingSides = 0;
  bool m_floating = false;
};

class KVS_HOST_API CAcUiDialog : public CDialog {
 public:
  CAcUiDialog() = default;
  explicit CAcUiDialog(UINT templateId, CWnd* parent = nullptr) : CDialog(templateId, parent) {}

 protected:
  // WM_ACAD_KEEPFOCUS; the base answers TRUE.
  virtual LRESULT OnAcadKeepFocus(WPARAM wParam, LPARAM lParam);
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
