// Image loading: BMP files as GDI bitmaps.
#pragma once

#include <KT/KT.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvs::kt {

// Decoded pixels: rows from the top, each 0x00RRGGBB.
struct BmpPixels {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

// Decodes an uncompressed 24- or 32-bit BMP, rows stored bottom-up or top-down. False, with the
// output left empty, for anything else: a truncated file, a header or pixel offset running past the
// end, a side below 1 or above 65535, compression, bit fields or a palette. Nothing past the buffer
// is read.
KT_API bool DecodeBmp(const std::uint8_t* data, std::size_t size, BmpPixels& out);

}  // namespace kvs::kt

// Loads an image file as a GDI bitmap of 32 bits a pixel (Windows/Gdi.h); the caller deletes it with
// DeleteObject. Null for a file that cannot be read or decoded (see DecodeBmp), a file over 256 MiB,
// and under the fault point "kt.image.load" (keyed by the file name as given, in UTF-8).
KT_API HBITMAP KtLoadImageBitmap(LPCWSTR fileName);
