// The host's custom object-snap manager: the size of the snap glyph the editor draws.
#pragma once

#include <Host/AcBase.h>

class KVS_HOST_API AcDbCustomOsnapManager {
 public:
  // The glyph size in pixels: 7 unless a test sets another (kvs::testing::host::setOsnapGlyphSize).
  int osnapGlyphSize() const;
};

// The one manager of the process.
KVS_HOST_API AcDbCustomOsnapManager* acdbCustomOsnapManager();
