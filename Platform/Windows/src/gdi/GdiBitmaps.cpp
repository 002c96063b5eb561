// GDI bitmaps: 32-bit bitmaps made from pixels, their bits and their description.
#include <Windows/Gdi.h>

#include "gdi/GdiTable.h"

#include <cstring>

using kvs::standin::GdiKind;
using kvs::standin::GdiObject;
using kvs::standin::GdiTable;

namespace {

constexpr int kLargestSide = 65535;

}  // namespace

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (planes != 1 || bitsPerPixel != 32 || !bits || width < 1 || height < 1 || width > kLargestSide ||
      height > kLargestSide)
    return nullptr;
  GdiObject made;
  made.kind = GdiKind::Bitmap;
  made.bitmap.width = width;
  made.bitmap.height = height;
  made.bitmap.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::memcpy(made.bitmap.pixels.data(), bits, made.bitmap.pixels.size() * 4);
  return static_cast<HBITMAP>(GdiTable::instance().add(made));
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits) {
  const GdiObject* found = kvs::standin::ObjectOf(bitmap, GdiKind::Bitmap, "GetBitmapBits");
  if (!found || !bits || size <= 0) return 0;
  const std::size_t available = found->bitmap.pixels.size() * 4;
  const std::size_t copied = std::min(available, static_cast<std::size_t>(size));
  std::memcpy(bits, found->bitmap.pixels.data(), copied);
  return static_cast<LONG>(copied);
}

int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  const GdiObject* found = kvs::standin::ObjectOf(object, GdiKind::Bitmap, "GetObjectW");
  if (!found || !buffer || size < static_cast<int>(sizeof(BITMAP))) return 0;
  BITMAP described{};
  described.bmWidth = found->bitmap.width;
  described.bmHeight = found->bitmap.height;
  described.bmWidthBytes = found->bitmap.width * 4;
  described.bmPlanes = 1;
  described.bmBitsPixel = 32;
  std::memcpy(buffer, &described, sizeof described);
  return static_cast<int>(sizeof described);
}
