// Pictures of what a recorder holds, for a person (the build tree's pictures folder) or an outside
// reader, and the outside check of such a picture. Never included by the system's own code.
#pragma once

#include <Host/Testing/GiRecorder.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvs::testing::host {

// How writing a picture went.
struct PictureWrite {
  bool written = false;
  std::string error;  // why it was not, for a failure message
};

// Paints every primitive the recorder holds, in log order, into a PNG file of width × height pixels
// (1 to 16384 each), making its folder when missing and replacing an existing file whole. A plan view:
// world X to the right and Y up, the extents of what was drawn fitted with a margin, on the background
// (0xRRGGBB). Each primitive is painted with its traits snapshot and model-to-world matrix:
//   - colour: a true colour as it is, an index colour through the host's index table; index 7 and the
//     colours that name no value (by layer, by block, foreground, none) paint in the foreground, black
//     on a light background and white on a dark one; a transparency by alpha is the paint's alpha;
//   - pen: the lineweight at 4 pixels a millimetre, at least one pixel (by layer, by block and default
//     count as 0.25 mm); a thickness adds the curve moved along its normal and the lines joining them;
//   - circles, arcs and elliptical arcs are sampled; closed ones (circles, sector and chord arcs) are
//     filled while the fill type is always;
//   - shells and meshes are filled face by face (holes left open, face colours, transparencies and
//     visibilities honoured) when their fill type is always, else their visible edges are drawn in their
//     edge colours; a face list that runs past its end or names a missing vertex is painted up to there;
//   - construction lines and rays are clipped to the picture;
//   - texts are their box by the shared text metric, shaded, and their baseline (no fonts).
KVS_HOST_API PictureWrite writePicture(const GiRecorder& recorder, const std::filesystem::path& path, int width,
                                       int height, std::uint32_t background = 0xFFFFFF);

// One pixel a picture should hold: its colour within a tolerance per channel.
struct PixelExpectation {
  int x = 0;
  int y = 0;  // from the top
  std::uint32_t rgb = 0;  // 0xRRGGBB
  int tolerance = 8;
};

// What the picture check made of a file.
struct PictureCheck {
  bool passed = false;             // the file opened as a picture of that size and every pixel matched
  std::vector<std::string> lines;  // what the check printed ("size 200 200", "pixel 10,20 ff0000", ...)
  std::string report;              // how the run ended and all it printed, for a failure message
};

// Runs the check script (Platform/Host/tests/picturecheck.py) on the file with /usr/bin/python3 by
// argument vector: it opens the picture with python3-pil and compares the size and the pixels. A missing
// interpreter or module is a failed check, never a skipped one.
KVS_HOST_API PictureCheck checkPictureFile(const std::filesystem::path& file, int width, int height,
                                           const std::vector<PixelExpectation>& pixels);

}  // namespace kvs::testing::host
