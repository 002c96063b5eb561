// Test control of the GDI stand-in: live object counts and the opt-in end-of-test handle check.
#pragma once

#include <Windows/Types.h>

namespace kvs::testing::gdi {

// Objects made in the current test and not yet deleted (DCs: not yet released or deleted). Stock
// objects and system brushes are never counted.
struct Counts {
  int pens = 0;
  int brushes = 0;
  int fonts = 0;
  int dcs = 0;
  bool operator==(const Counts&) const = default;
};
KVS_WINDOWS_API Counts liveObjects();

// Switches on, for the current test, the end check "win.gdi": every pen, brush, font and DC made in
// the test is deleted or released, and none is still selected. One line per object left:
// "<object> not deleted" (", still selected" when a live DC holds it), "window DC not released",
// "compatible DC not deleted".
KVS_WINDOWS_API void checkHandlesAtEnd();

}  // namespace kvs::testing::gdi
