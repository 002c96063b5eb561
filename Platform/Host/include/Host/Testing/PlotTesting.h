// Test control of the host's plotting: host buffers not freed, the engine's path limit, a missing
// validator, the media's margins. Never included by the system's own code.
#pragma once

#include <Host/AcBase.h>

#include <string>

namespace kvs::testing::host {

// Host buffers handed out (lists and names of the plot configuration) and not yet freed with
// acutDelBuffer.
KVS_HOST_API int hostBuffersLeft();
// The longest file name (in UTF-16 units) an engine's beginDocument takes; 260 before each test.
KVS_HOST_API void setPlotPathLimit(int units);
// While set, acdbHostApplicationServices()->plotSettingsValidator() answers null; cleared before each
// test.
KVS_HOST_API void setPlotValidatorMissing(bool missing);
// Until the next test every medium has these margins (millimetres), as a medium whose printable area
// is small or nothing.
KVS_HOST_API void setPlotPaperMargins(double left, double bottom, double right, double top);
// The plot engines made and not yet destroyed.
KVS_HOST_API int plotEnginesLeft();

}  // namespace kvs::testing::host
