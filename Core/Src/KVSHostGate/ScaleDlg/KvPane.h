// The status-bar scale pane: it shows the scale (ShowScaleText) and opens the scale menu on a left
// click; and the scale pane and its spacer joining and leaving the host's status bar.
#pragma once

#include <Host/AcStatusBar.h>

class KvPane : public AcPane {
 public:
  KvPane() = default;
  ~KvPane() override;
  // Opens the scale menu at the pane's left edge on the top of the window under the cursor (owned by
  // it), or at the cursor without an owner when no window lies there.
  void OnLButtonDown(UINT flags, CPoint point) override;
};

// The scale pane ("Scale <product>", "---", style 32) at the index of the status bar's default pane 1
// (else 0) and a spacer (style 64) after it; nothing without a status bar. Answers 1.
int CreateScalePanes();
// Both panes leave the status bar (when there is one) and are deleted; nothing without a scale pane.
void RemoveScalePanes();
