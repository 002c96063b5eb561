// The host palette set that groups the tab manager's palettes as tabs: a palette's tab dragged out of it
// makes a set of its own, dropped on another set joins that set; hiding and showing the set is recorded
// in the saved layout and reaches the active palette's tool window.
#pragma once

#include "Palette/KvPaletterSetDropTarget.h"

#include <Host/AdUiPalette.h>

class KvPaletteSet : public CAdUiPaletteSet {
  DECLARE_DYNCREATE(KvPaletteSet)

 public:
  KvPaletteSet() = default;
  ~KvPaletteSet() override = default;

  // The message that deletes the tab manager's palettes and sets that waited for a notice to end.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The drop target joins the set's window; FALSE when it cannot.
  BOOL RegisterDropTarget() { return m_dropTarget.Register(this); }
  // The deactivation notice to the old palette, then the activation notice to the new one.
  void PaletteActivated(CAdUiPalette* activated, CAdUiPalette* deactivated) override;

  // 1 while shown, 0 once hidden (kept in the saved hidden list).
  int IsVisibleFlag() const { return m_visible; }
  void SetVisibleFlag(int visible) { m_visible = visible; }

 protected:
  // A press on a tab starts dragging its palette (clipboard format "KvPalette").
  void OnLButtonDown(UINT flags, CPoint point) override;
  // The move cursor over a tab.
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnWindowPosChanged(WINDOWPOS* position) override;

 private:
  KvPaletterSetDropTarget m_dropTarget;
  int m_visible = 1;
};

// "Is a KvPaletteSet" by run-time class: the set, or null.
KvPaletteSet* AsKvPaletteSet(CWnd* window);
