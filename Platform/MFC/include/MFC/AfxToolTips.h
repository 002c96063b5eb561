// The framework's tool tips of a window: once enabled, the window's tools ask it for their texts with
// WM_NOTIFY TTN_NEEDTEXTW (Windows/ToolTips.h). Kept beside the window class rather than in it so the
// class's header stays as it is; the effect is the framework's CWnd::EnableToolTips.
// Journal "mfc.dialog": "EnableToolTips <0|1>".
#pragma once

#include <MFC/AfxWin.h>

// Enables (or disables) the tool tips of the window; FALSE for a window object without a window.
KVS_MFC_API BOOL EnableToolTips(CWnd* window, BOOL enable = TRUE);

namespace kvs::testing {
// Whether the window's tool tips are enabled (false once the window is gone).
KVS_MFC_API bool toolTipsEnabled(HWND window);
}  // namespace kvs::testing
