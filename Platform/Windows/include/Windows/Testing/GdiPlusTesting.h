// Test control of GDI+: the live bitmap count and the opt-in end check.
#pragma once

#include <Windows/Types.h>

namespace kvs::testing::gdiplus {

// Bitmaps alive (made in any test and not deleted).
KVS_WINDOWS_API int liveImages();
// Switches on, for the current test, the end check "win.gdiplus": every bitmap made in the test is
// deleted. One line per bitmap left: "bitmap <width>x<height> not deleted".
KVS_WINDOWS_API void checkImagesAtEnd();

}  // namespace kvs::testing::gdiplus
