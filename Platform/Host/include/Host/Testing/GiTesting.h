// Test control of the host's drawing context and snap glyph. Never included by the system's own code.
#pragma once

#include <Host/AcGi.h>
#include <Host/Testing/GiRecorder.h>

namespace kvs::testing::host {

// A recorder handed where a viewport draw is asked: its viewport is testViewport().
class TestViewportDraw : public GiRecorder {
 public:
  operator AcGiViewportDraw&() { return viewportDraw(); }
};

// The custom osnap manager's glyph size for the rest of the test (the reset restores 7).
KVS_HOST_API void setOsnapGlyphSize(int pixels);

}  // namespace kvs::testing::host
