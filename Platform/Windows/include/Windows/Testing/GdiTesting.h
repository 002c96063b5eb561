// Test control of the GDI stand-in: live object counts and the opt-in end-of-test handle check.
#pragma once

#include <Windows/Types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvs::testing::gdi {

// Objects made in the current test and not yet deleted (DCs: not yet released or deleted). Stock
// objects and system brushes are never counted.
struct Counts {
  int pens = 0;
  int brushes = 0;
  int fonts = 0;
  int dcs = 0;
  int regions = 0;
  int bitmaps = 0;
  int metafiles = 0;  // closed metafiles not yet deleted (an open metafile DC counts as a DC)
  bool operator==(const Counts&) const = default;
};
KVS_WINDOWS_API Counts liveObjects();

// Switches on, for the current test, the end check "win.gdi": every pen, brush, font, region, bitmap,
// metafile and DC made in the test is deleted or released, and none is still selected. One line per
// object left: "<object> not deleted" (", still selected" when a live DC holds it), "window DC not
// released", "compatible DC not deleted", "metafile DC not closed".
KVS_WINDOWS_API void checkHandlesAtEnd();

// A closed metafile's recorded list, one canonical line per call (the form is in Windows/Gdi.h's
// notes: the journal's arguments, then "| <pen> <brush> <font>" for drawing calls, the font with
// every argument). Empty for a handle that is no live metafile.
KVS_WINDOWS_API std::vector<std::string> dumpMetafile(HENHMETAFILE metafile);
// Writes a closed metafile's EMF bytes to the file; false when it has none or the file cannot be written.
KVS_WINDOWS_API bool writeMetafile(HENHMETAFILE metafile, const std::filesystem::path& file);

}  // namespace kvs::testing::gdi
