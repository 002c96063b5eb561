// The status-bar scale pane as the drawing-scale display calls it: it shows a text. The pane itself is
// the status bar's; until that exists the module holds none and nothing is shown.
#pragma once

#include <Windows/Types.h>

class KvPane {
 public:
  virtual ~KvPane() = default;
  // Replaces the pane's text; the host repaints the pane when the text changes.
  virtual void SetText(const WCHAR* text) = 0;
};
