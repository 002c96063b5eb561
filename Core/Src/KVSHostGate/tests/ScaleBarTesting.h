// Test support of the scale bar: the module keeps its one bar while loaded, so a test that made it
// drops it again (its windows destroyed, its dialog deleted).
#pragma once

#include "ScaleDlg/CScaleCB.h"
#include "ScaleDlg/ScaleState.h"

namespace kvs::testing::gate {

inline void DropScaleBar() {
  delete gScaleBar;
  gScaleBar = nullptr;
  gScaleState.gScaleDlg = nullptr;
}

}  // namespace kvs::testing::gate
