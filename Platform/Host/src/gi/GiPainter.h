// The painter: the shapes of a recording painted into a PNG picture or onto the pages of a PDF document.
// Its body is the only code that uses cairo; nothing of the host draws through it.
#pragma once

#include <Host/Testing/GiRecorder.h>

#include "gi/GiShapes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kvs::standin::host::gi {

// The largest width or height of a picture, in pixels.
inline constexpr int kMaxPictureSide = 16384;
// The largest width or height of a PDF page, in points (a PDF's own limit).
inline constexpr double kMaxPdfPageSide = 14400.0;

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

// Shapes painted together, clipped (when `clipped`) to the rectangle of clipMin and clipMax in the
// page view's world coordinates.
struct PageGroup {
  std::vector<Shape> shapes;
  bool clipped = false;
  AcGePoint2d clipMin, clipMax;
};

// One page: its size in points, the view from world to points (Y down), the printable area in points
// that clips everything, and its groups painted in order on white.
struct PdfPage {
  double width = 0, height = 0;
  View view;
  AcGePoint2d printableMin, printableMax;
  std::vector<PageGroup> groups;
};

// A PDF document of the pages, each of its own size, with the title in its metadata, as bytes. False,
// with the reason, for no page, a page size outside 1 to kMaxPdfPageSide points, or a cairo failure.
bool PaintPdf(const std::vector<PdfPage>& pages, const std::string& title, std::string& bytes, std::string& error);

}  // namespace kvs::standin::host::gi
