// The plotting layer's per-test state: host buffers, live engines, the path limit and the validator
// switch, all put back before each test.
#pragma once

#include <Host/AcBase.h>

#include "plot/PlotCatalogue.h"

#include <string_view>

namespace kvs::standin::host::plot {

struct PlotState {
  int buffers = 0;
  int engines = 0;
  int pathLimit = 260;
  bool validatorMissing = false;
  bool marginsSet = false;  // every medium answers `margins`
  Margins margins;
};

PlotState& State();

// A copy of the text on the host heap, counted until acutDelBuffer frees it; null when the heap
// refuses.
ACHAR* NewHostBuffer(std::u16string_view text);

}  // namespace kvs::standin::host::plot
