// Test control of the host's raster images.
#pragma once

#include <Host/AcDbRasterImage.h>

#include <string>

namespace kvs::testing::host {

// The pixel size AcDbRasterImageDef::load gives a definition of that source file name (compared
// exactly); forgotten at the start of each test.
KVS_HOST_API void setImagePixelSize(const std::u16string& path, double width, double height);

}  // namespace kvs::testing::host
