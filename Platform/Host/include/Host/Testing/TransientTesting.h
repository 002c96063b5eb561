// Test control of the host's transient graphics: the live transients and their drawing. Never included
// by the system's own code.
#pragma once

#include <Host/AcGiTransientManager.h>
#include <Host/Testing/GiRecorder.h>

#include <string>
#include <vector>

namespace kvs::testing::host {

// One live transient: its drawable, its journal name (the class name of an AcRxObject, else "drawable",
// then "#<n>", numbered from 1 in add order within the test), its mode, sub-mode and viewport numbers.
struct LiveTransient {
  AcGiDrawable* drawable = nullptr;
  std::string name;
  int mode = 0;
  int subMode = 0;
  std::vector<int> viewports;
};

// The live transients in add order.
KVS_HOST_API std::vector<LiveTransient> liveTransients();
// The live transient of that drawable; null when it is none.
KVS_HOST_API const LiveTransient* findTransient(const AcGiDrawable* drawable);
// Draws every live transient shown in the viewport with that number, in add order, into the recorder as
// the host draws a drawable (GiRecorder::drawPasses); answers how many were drawn.
KVS_HOST_API int drawTransients(int viewportNumber, GiRecorder& recorder);

}  // namespace kvs::testing::host
