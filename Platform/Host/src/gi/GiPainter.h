// The painter: a recording of the host's graphics turned into a picture. Its body is the only code that
// uses cairo; nothing of the host draws through it.
#pragma once

#include <Host/Testing/GiRecorder.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvs::standin::host::gi {

// The largest width or height of a picture, in pixels.
inline constexpr int kMaxPictureSide = 16384;

struct PictureSettings {
  int width = 0;                       // pixels, 1 to kMaxPictureSide
  int height = 0;                      // pixels, 1 to kMaxPictureSide
  std::uint32_t background = 0xFFFFFF;  // 0xRRGGBB
};

// Paints the primitives of the records in their order into a PNG file, which is replaced whole (or left
// as it was on failure). The view is a plan: world X to the right, Y up, the extents of what was drawn
// fitted into the picture with a margin of 5 % of its smaller side. False, with the reason, for a size
// out of range or a file that cannot be written.
bool PaintPng(const std::vector<kvs::testing::host::GiRecord>& records, const std::filesystem::path& file,
              const PictureSettings& settings, std::string& error);

}  // namespace kvs::standin::host::gi
