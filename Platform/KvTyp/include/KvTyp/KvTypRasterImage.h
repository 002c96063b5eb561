// The platform's raster image values: the kinds of an image's clip boundary and the options of an
// image's vectorizing.
#pragma once

#include <Windows/Types.h>

#include <cstdint>

// The kind of an image's clip boundary (the host's kinds).
enum KvImageClipBoundaryType : std::int32_t {
  kKvImageClipNone = 0,
  kKvImageClipRect = 1,
  kKvImageClipPolygon = 2,
};

// What the platform asks of the outside vectorizer; lengths are in drawing units.
struct KvVectorizeOptions {
  BYTE lines = 0;       // find lines
  BYTE arcs = 0;        // find arcs
  BYTE textAreas = 0;   // find text areas
  BYTE textAsText = 0;  // find text areas and report them as texts
  std::int32_t usePatterns = 0;
  const char* patterns = nullptr;  // narrow text; null is empty
  const char* ocr = nullptr;       // narrow text; null is empty
  double smallest = 0.0;
  double maxWidth = 0.0;
  double gapJump = 0.0;
  double textHeight = 0.0;
};
