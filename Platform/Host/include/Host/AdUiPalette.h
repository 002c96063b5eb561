// The host's palettes, palette sets and main frame, headless, on the framework windows of
// CWnd::CreateEx (MFC/AfxWin.h): their messages reach the classes' handlers, which derived classes
// override.
//
// Implementation notes:
// - A palette is a child window of its set, sized to the set's client area; only the set's active
//   palette is visible. A set adds a palette as its last tab, moving its window under the set
//   (SetParent) when needed. The set owns the palettes it holds: destroying a set deletes them (they
//   are heap objects); RemovePalette hands a palette back to the caller, its window still a child of
//   the set.
// - Activation (adding a palette, SetActivePalette, the removal of the active one, a click on a tab):
//   OnKillActive of the old palette (FALSE keeps it active and refuses the change), the old one
//   hidden, the new one shown, OnSetActive of the new one, then the set's PaletteActivated (new, old).
// - Hit test: kvs::testing::host::placePaletteTab puts a tab's rectangle in a set's client area;
//   a point on a tab answers kHitPaletteTab (6), another point in the client area HTCLIENT (1), a
//   point outside 0. A left click on a tab activates the tab's palette.
// - A set made with the main frame's window as its parent joins the frame's control bars.
// - Journal "host.ui" (windows named by their text): "ShowControlBar <bar> <show 0|1> <delay 0|1>",
//   "RemoveControlBar <bar>", "GetDockingFrame <bar>", "RollOut <set> <delay 0|1>",
//   "EnableDocking <set> 0x<sides>", "RestoreControlBar <set> 0x<dock bar>", "SetToolID <set> <GUID>".
//   ShowControlBar shows or hides the bar at once, delayed or not (a floating dock control bar with its
//   floating frame).
#pragma once

#include <Host/AcBase.h>
#include <MFC/Afx.h>

#include <vector>

class CAdUiPaletteSet;
class CAdUiMainFrame;

namespace kvs::testing::host {
KVS_HOST_API void placePaletteTab(CAdUiPaletteSet& set, int index, const RECT& rect);
}  // namespace kvs::testing::host

inline constexpr int kHitPaletteTab = 6;

class KVS_HOST_API CAdUiPalette : public CWnd {
  DECLARE_DYNCREATE(CAdUiPalette)

 public:
  CAdUiPalette() = default;
  // Leaves the set that holds it (without activation notices) and destroys its window.
  ~CAdUiPalette() override;

  // The palette's window, a hidden child of the set filling its client area; FALSE when the palette
  // has a window already or the set has none.
  virtual BOOL Create(DWORD style, LPCWSTR name, CAdUiPaletteSet* set, DWORD paletteStyle = 0);

  CString GetName() const { return m_name; }
  // Also the window's text.
  void SetName(const CString& name);
  HICON GetSmallIcon() const { return m_smallIcon; }
  void SetSmallIcon(HICON icon) { m_smallIcon = icon; }
  // The set that holds the palette; null when none.
  CAdUiPaletteSet* GetPaletteSet() const { return m_set; }

  // Activation notices; the bases do nothing (OnKillActive answers TRUE).
  virtual void OnSetActive();
  virtual BOOL OnKillActive();
  // Whether the framework may give the palette the focus; the base answers TRUE.
  virtual BOOL CanFrameworkTakeFocus();
  // The set's theme changed; the base does nothing.
  virtual void OnThemeChanged();

 private:
  friend class CAdUiPaletteSet;
  CString m_name;
  HICON m_smallIcon = nullptr;
  CAdUiPaletteSet* m_set = nullptr;
};

class KVS_HOST_API CAdUiPaletteSet : public CWnd {
  DECLARE_DYNCREATE(CAdUiPaletteSet)

 public:
  CAdUiPaletteSet() = default;
  // Deletes the palettes it holds, leaves the main frame's control bars and destroys its window.
  ~CAdUiPaletteSet() override;

  // The set's window (title, style, rectangle in the parent's coordinates or the screen's); FALSE when
  // it has a window already or the window cannot be made. Fault point "host.paletteSet.create" (keyed
  // by the title) refuses it.
  virtual BOOL Create(LPCWSTR title, DWORD style, const RECT& rect, CWnd* parent, DWORD paletteSetStyle = 0);

  // Adds the palette as the last tab and activates it (see the notes); its index, -1 for a null
  // palette, one without a window or one held by a set already.
  int AddPalette(CAdUiPalette* palette);
  // Takes the palette out (the first remaining one becomes active when it was active): 1, 0 when the
  // palette is not in the set. kvs::testing::host::setPaletteRemoval makes it answer 0 or throw.
  BOOL RemovePalette(CAdUiPalette* palette);
  int GetPaletteCount() const { return static_cast<int>(m_palettes.size()); }
  CAdUiPalette* GetPalette(int index) const;  // null out of range
  CAdUiPalette* GetActivePalette() const { return m_active; }
  // FALSE for a palette not in the set or when the active one refuses to leave.
  BOOL SetActivePalette(CAdUiPalette* palette);

  CString GetName() const { return m_name; }
  void SetName(const CString& name);  // also the window's text
  HICON GetSmallIcon() const { return m_smallIcon; }
  void SetSmallIcon(HICON icon) { m_smallIcon = icon; }
  DWORD GetPaletteSetStyle() const { return m_style; }

  void RollOut(bool delay = false);
  void EnableDocking(DWORD sides);
  DWORD GetDockingSides() const { return m_dockingSides; }
  BOOL RestoreControlBar(UINT dockBarId = 0xE81C, const RECT* rect = nullptr);
  void SetToolID(const GUID* id);
  GUID GetToolID() const { return m_toolId; }
  // The frame that docks the set: the main frame when the set is one of its control bars, else null.
  CAdUiMainFrame* GetDockingFrame() const;

  // See the notes; the point is in the set's client coordinates.
  int HitTest(CPoint point) const;
  // The index of the tab under the point, -1 when none.
  int TabAt(CPoint point) const;

  // The active palette changed; the base does nothing.
  virtual void PaletteActivated(CAdUiPalette* activated, CAdUiPalette* deactivated);
  // Further notices of the set's state; the bases do nothing. RollOut sends PaletteSetRolledOut.
  virtual void PaletteSetRolledOut();
  virtual void PaletteSetRolledUp();
  virtual void PaletteSetDocked();
  virtual void PaletteSetFloated();

 protected:
  // A click on a tab activates its palette.
  void OnLButtonDown(UINT flags, CPoint point) override;
  // The palettes follow the set's size.
  void OnSize(UINT type, int cx, int cy) override;

 private:
  friend class CAdUiPalette;
  friend void kvs::testing::host::placePaletteTab(CAdUiPaletteSet&, int, const RECT&);
  bool Activate(CAdUiPalette* palette);
  void Fit(CAdUiPalette* palette);
  void Detach(CAdUiPalette* palette);

  std::vector<CAdUiPalette*> m_palettes;
  std::vector<RECT> m_tabs;  // by palette index; empty rectangles: not placed
  CAdUiPalette* m_active = nullptr;
  CString m_name;
  HICON m_smallIcon = nullptr;
  DWORD m_style = 0;
  DWORD m_dockingSides = 0;
  GUID m_toolId = GUID_NULL;
};

// The host's main frame over its main window (adsw_acadMainWnd, made when missing); the control bars
// are the palette sets made with it as their parent.
class KVS_HOST_API CAdUiMainFrame : public CWnd {
 public:
  int GetControlBarCount() const { return static_cast<int>(m_bars.size()); }
  CWnd* GetControlBar(int index) const;  // null out of range
  // Shows or hides the bar (see the notes).
  void ShowControlBar(CWnd* bar, BOOL show, BOOL delay);
  // Takes the bar out of the frame's control bars; its window stays.
  void RemoveControlBar(CWnd* bar);
  // Floats a dock control bar (Host/AcUiDockControlBar.h) with its floating frame's top-left corner at
  // the point (screen coordinates); journaled "FloatControlBar <bar> <x>,<y> 0x<alignment>".
  void FloatControlBar(CWnd* bar, CPoint point, DWORD alignment);

 private:
  friend class CAdUiPaletteSet;
  friend class CAcUiDockControlBar;
  std::vector<CWnd*> m_bars;
};

// The main frame; null under kvs::testing::host::setMainFrameAbsent.
KVS_HOST_API CAdUiMainFrame* acedGetAcadFrame();
