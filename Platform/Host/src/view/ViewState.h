// The session's graphics state: graphics views by viewport number, the pixel-to-world mapping of
// window 0, the display colours, the display pause and the viewport exchange counts.
#pragma once

#include <Host/AcGs.h>

#include <map>
#include <memory>

namespace kvs::standin::host {

struct ViewState {
  std::map<int, std::unique_ptr<AcGsView>> views;
  AcGeMatrix3d pixelToWorld;
  AcGeMatrix3d displayToWorld;
  AcColorSettings colors{0x000000, 0xFFFFFF};
  int paused = 0, resumed = 0, pauseDepth = 0;
  int toTable = 0, toViewports = 0;

  // The one state of the session; its reset and the end check "host.displayPause" are registered on
  // first use under the test main.
  static ViewState& Instance();
};

}  // namespace kvs::standin::host
