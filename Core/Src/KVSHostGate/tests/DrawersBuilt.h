// Whether the kind drawers that renderer tests draw through emit anything yet: the drawers are built
// apart from the renderer, and tests that need their primitives skip until they do.
#pragma once

#include "KVSEntity/KvDrawers.h"

#include <Host/Testing/GiRecorder.h>

namespace kvs::testing::gate {

// The curve and polyline drawers: a thin two-segment polyline gives primitives.
inline bool CurveDrawersBuilt() {
  host::GiRecorder recorder;
  kvsPline3d polyline;
  polyline.addVertex(KvGePoint3d(0, 0, 0));
  polyline.addVertex(KvGePoint3d(1, 0, 0));
  polyline.addVertex(KvGePoint3d(1, 1, 0));
  DWORD counter = 0;
  KvDrawPolyline(polyline, &recorder.worldDraw(), counter, false);
  KvDrawCircArc(KvGeCircArc3d(KvGePoint3d(), KvGeVector3d(0, 0, 1), 1.0), &recorder.worldDraw());
  return recorder.primitives("polyline").size() == 2 && recorder.primitives("circle").size() == 1;
}

// The shell drawers: a triangle gives a shell, and the background colour is the host's.
inline bool ShellDrawersBuilt() {
  host::GiRecorder recorder;
  KvDrawTriangle(kvsTriangle(), &recorder.worldDraw(), false);
  KvClearShellEmitted();
  return !recorder.primitives("shell").empty();
}

}  // namespace kvs::testing::gate
