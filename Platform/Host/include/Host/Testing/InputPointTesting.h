// Test control of the documents' input point managers and the check after an interactive input.
#pragma once

#include <Host/AcEdInputPointManager.h>
#include <Host/Testing/InputTesting.h>

#include <string>
#include <vector>

namespace kvs::testing::host {

// What one hover pass computed.
struct HoverPass {
  AcGePoint3d raw;
  // The point a click answers: the filter's point when it changed the point, else the object-snapped
  // point (while the snap holds), else the raw point.
  AcGePoint3d point;
  int history = 0;                       // as the monitors saw it
  bool filtered = false;                 // the filter changed the point
  bool excluded = false;                 // a monitor took the snap candidate out of the object snaps
  std::vector<std::u16string> tooltips;  // the monitors' additional tooltips, in call order
};

// Runs one hover pass over the current document's input point manager, as an acquisition does for a
// Hover event (journaled "hover <raw> history=0x<bits> point=<point>" to "host.input").
KVS_HOST_API HoverPass runHover(const Hover& hover);

// Runs a Mouse event (see Host/Testing/InputTesting.h): the hover pass (journaled as runHover does, the
// pick box asked for), the key state, then the message through the WH_MOUSE hooks. True when a hook
// swallowed it.
KVS_HOST_API bool mouse(const Mouse& event);

// Whether the records of hover passes carry a draw context (the recorder's viewport draw, see
// Host/Testing/GiRecorder.h); true at each test's start.
KVS_HOST_API void setHoverDrawContext(bool present);

// Notes OSMODE and AUTOSNAP as an interactive input starts, for inputLeftovers.
KVS_HOST_API void noteInputStart();
// The check after an interactive input: one line for each thing left behind: a thread hook still
// installed (by its type), a point monitor, a point filter or forced pick on any document, OSMODE or
// AUTOSNAP not at the value noteInputStart saw (not checked when nothing was noted). Empty when clean.
KVS_HOST_API std::vector<std::string> inputLeftovers();

}  // namespace kvs::testing::host
