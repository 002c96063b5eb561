// GDI+ bitmaps as ARGB pixel arrays, counted while alive.
#include <Windows/GdiPlus.h>

#include "exchange/ImageListIcons.h"

#include <Windows/BitmapResources.h>
#include <Windows/Testing/GdiPlusTesting.h>
#include <Windows/Testing/Testing.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Keeps GDI+ bitmaps as ARGB values in memory and tracks each image while it is alive. The Image
// constructor and destructor add and remove an entry in one shared map, so bitmaps from
// FromResource, FromHICON and Clone are counted like those built directly. liveImages reads the
// size of that map, and the end check, once requested, names the images made in the current test
// that are still there.
struct Live {
  std::map<const Gdiplus::Image*, bool> images;  // image → made in the current test
  bool checkRequested = false;
  bool checkRegistered = false;
};

Live& TheLive() {
  static auto* live = [] {
    auto* made = new Live();  // never destroyed: images may go while the process ends
    kvs::testing::registerReset(kvs::testing::ResetOrder::Windows, "win.gdiplus", [made] {
      // Images that outlive a test must stay in the map because they still exist. Clearing the
      // flag keeps the next test from being blamed for them.
      for (auto& [image, inTest] : made->images) inTest = false;
      made->checkRequested = false;
    });
    return made;
  }();
  return *live;
}

}  // namespace

namespace Gdiplus {

Image::Image(int width, int height) : m_width(width), m_height(height) {
  TheLive().images[this] = kvs::testing::active();
}

Image::~Image() { TheLive().images.erase(this); }

Bitmap::Bitmap(int width, int height, PixelFormat /*format*/)
    : Image(width > 0 && height > 0 ? width : 0, width > 0 && height > 0 ? height : 0) {
  // One bad dimension turns both into 0, so 10 by -1 becomes 0 by 0. Testing the width is
  // therefore enough, and the pixel array is empty.
  if (m_width == 0) m_status = InvalidParameter;
  m_pixels.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
}

Bitmap* Bitmap::FromResource(HINSTANCE module, const WCHAR* name) {
  const BitmapResource* resource = kvs::standin::FindBitmapResource(module, name);
  if (!resource || !resource->pixels || resource->width <= 0 || resource->height <= 0) return nullptr;
  auto* bitmap = new Bitmap(resource->width, resource->height);
  // Reads width times height values, so the resource must hold that many. The caller owns the new
  // bitmap.
  bitmap->m_pixels.assign(resource->pixels, resource->pixels + bitmap->m_pixels.size());
  return bitmap;
}

Bitmap* Bitmap::FromHICON(HICON icon) {
  if (!icon) return nullptr;
  // The size starts at 32 by 32 and is passed on for the image list lookup to adjust. The pixels
  // stay zero; the icon itself is remembered as the source.
  int cx = 32, cy = 32;
  kvs::standin::ImageListIconSize(icon, cx, cy);
  auto* bitmap = new Bitmap(cx, cy);
  bitmap->m_sourceIcon = icon;
  return bitmap;
}

Bitmap* Bitmap::Clone(const Rect& rect, PixelFormat format) const {
  // Subtracting from the bitmap's size avoids the overflow that X + Width could cause. In a bitmap
  // 16 wide, a rectangle 4 wide fits at X 12 but not at 13.
  if (rect.Width <= 0 || rect.Height <= 0 || rect.X < 0 || rect.Y < 0 || rect.X > m_width - rect.Width ||
      rect.Y > m_height - rect.Height)
    return nullptr;
  auto* copy = new Bitmap(rect.Width, rect.Height, format);
  // Pixels lie row by row. With a source 16 wide and a rectangle at 4,2, the first pixel copied is
  // number 2 * 16 + 4 = 36.
  for (int y = 0; y < rect.Height; ++y)
    for (int x = 0; x < rect.Width; ++x)
      copy->m_pixels[static_cast<std::size_t>(y * rect.Width + x)] =
          m_pixels[static_cast<std::size_t>((rect.Y + y) * m_width + rect.X + x)];
  return copy;
}

Status Bitmap::GetPixel(int x, int y, Color* color) const {
  if (!color || x < 0 || y < 0 || x >= m_width || y >= m_height) return InvalidParameter;
  color->SetValue(m_pixels[static_cast<std::size_t>(y * m_width + x)]);
  return Ok;
}

Status Bitmap::SetPixel(int x, int y, const Color& color) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return InvalidParameter;
  m_pixels[static_cast<std::size_t>(y * m_width + x)] = color.GetValue();
  return Ok;
}

}  // namespace Gdiplus

namespace kvs::testing::gdiplus {

int liveImages() { return static_cast<int>(TheLive().images.size()); }

void checkImagesAtEnd() {
  Live& live = TheLive();
  live.checkRequested = true;
  // The check is registered once for the process, while the reset clears the request. A later test
  // that does not ask for it gets an empty list.
  if (live.checkRegistered) return;
  live.checkRegistered = true;
  kvs::testing::registerEndCheck("win.gdiplus", [] {
    std::vector<std::string> failures;
    if (!TheLive().checkRequested) return failures;
    for (const auto& [image, inTest] : TheLive().images)
      if (inTest)
        failures.push_back("bitmap " + std::to_string(image->GetWidth()) + "x" + std::to_string(image->GetHeight()) +
                           " not deleted");
    return failures;
  });
}

}  // namespace kvs::testing::gdiplus
