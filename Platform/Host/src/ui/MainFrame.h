// The main frame object as the palette sets reach it without making the main window.
#pragma once

class CAdUiMainFrame;

namespace kvs::standin::host {

// The frame object (its handle may be stale); null while the test control makes it absent.
CAdUiMainFrame* CurrentMainFrame();
// The frame object whether or not the test control makes it absent (a dying set leaves its bars).
CAdUiMainFrame* MainFrameObject();

}  // namespace kvs::standin::host
