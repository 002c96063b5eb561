// Pictures of recorders for tests, and their outside check by Debian's python3-pil. The painting itself
// is the painter's (GiPainter.cpp), so this file stays free of cairo.
#include <Host/Testing/GiPicture.h>

#include "CheckScriptRun.h"
#include "gi/GiPainter.h"

#include <cstdio>
#include <system_error>

namespace kvs::testing::host {

// Saves a recording as a PNG, making missing folders first and leaving the painting to PaintPng,
// and passes a picture file with its expected size and pixels as text arguments to an outside
// check script.
PictureWrite writePicture(const GiRecorder& recorder, const std::filesystem::path& path, int width, int height,
                          std::uint32_t background) {
  PictureWrite result;
  std::error_code error;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
  // Still clear when the path has no parent or the folder already exists, so only a real failure
  // ends the write here.
  if (error) {
    result.error = "cannot make the folder of " + path.string() + ": " + error.message();
    return result;
  }
  kvs::standin::host::gi::PictureSettings settings;
  settings.width = width;
  settings.height = height;
  settings.background = background;
  result.written = kvs::standin::host::gi::PaintPng(recorder.records(), path, settings, result.error);
  return result;
}

PictureCheck checkPictureFile(const std::filesystem::path& file, int width, int height,
                              const std::vector<PixelExpectation>& pixels) {
  std::vector<std::string> arguments{KVS_PICTURE_CHECK_SCRIPT, file.string(), std::to_string(width),
                                     std::to_string(height)};
  for (const PixelExpectation& pixel : pixels) {
    char text[64];
    // Pixel 3,4 of colour 0xFF0000 with tolerance 2 becomes "3,4=ff0000/2"; the mask drops the
    // bits above the six colour digits.
    std::snprintf(text, sizeof text, "%d,%d=%06x/%d", pixel.x, pixel.y, pixel.rgb & 0xFFFFFFu, pixel.tolerance);
    arguments.emplace_back(text);
  }
  return kvs::standin::host::RunCheckScript<PictureCheck>("picture check", file, arguments);
}

}  // namespace kvs::testing::host
