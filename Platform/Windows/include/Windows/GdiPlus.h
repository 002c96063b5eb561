// GDI+ as far as the system draws with it: 32-bit ARGB bitmaps loaded from a module's bitmap resources
// or made from an icon, cut by Clone, and read and written pixel by pixel.
//
// Implementation notes: a bitmap resource (Windows/BitmapResources.h) is a pixel array; FromResource copies it.
// Every pixel format is kept as 32-bit ARGB. Bitmaps alive are counted (Windows/Testing/GdiPlusTesting.h).
#pragma once

#include <Windows/Types.h>

#include <cstdint>
#include <vector>

namespace Gdiplus {

enum Status : int {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  NotImplemented = 6,
};

using ARGB = DWORD;
using PixelFormat = int;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;

class KVS_WINDOWS_API Color {
 public:
  Color() = default;
  Color(BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : m_argb(MakeARGB(a, r, g, b)) {}
  explicit Color(ARGB argb) : m_argb(argb) {}

  BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
  BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
  BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
  BYTE GetB() const { return static_cast<BYTE>(m_argb); }
  ARGB GetValue() const { return m_argb; }
  void SetValue(ARGB argb) { m_argb = argb; }

  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
  }

 private:
  ARGB m_argb = 0xFF000000;
};

struct Rect {
  int X = 0, Y = 0, Width = 0, Height = 0;
  Rect() = default;
  Rect(int x, int y, int width, int height) : X(x), Y(y), Width(width), Height(height) {}
};

class KVS_WINDOWS_API Image {
 public:
  virtual ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  UINT GetWidth() const { return static_cast<UINT>(m_width); }
  UINT GetHeight() const { return static_cast<UINT>(m_height); }
  PixelFormat GetPixelFormat() const { return PixelFormat32bppARGB; }
  Status GetLastStatus() const { return m_status; }

 protected:
  Image(int width, int height);
  int m_width = 0;
  int m_height = 0;
  Status m_status = Ok;
};

class KVS_WINDOWS_API Bitmap : public Image {
 public:
  // A transparent bitmap of the size (a size below 1 gives an empty bitmap with InvalidParameter).
  Bitmap(int width, int height, PixelFormat format = PixelFormat32bppARGB);
  // A copy of the module's bitmap resource of that name (or integer id); null when the module has none.
  static Bitmap* FromResource(HINSTANCE module, const WCHAR* name);
  // A transparent bitmap of the icon's size (an image list's icon: its list's image size; any other
  // icon 32 x 32) that remembers the icon; null for a null icon. Nothing is read from the icon.
  static Bitmap* FromHICON(HICON icon);
  // The icon a bitmap was made from (FromHICON); null for any other bitmap.
  HICON kvsSourceIcon() const { return m_sourceIcon; }
  // A new bitmap of the rectangle's pixels; null when the rectangle is empty or leaves the bitmap.
  Bitmap* Clone(const Rect& rect, PixelFormat format) const;
  // InvalidParameter (nothing read or written) outside the bitmap or for a null colour.
  Status GetPixel(int x, int y, Color* color) const;
  Status SetPixel(int x, int y, const Color& color);

 private:
  std::vector<ARGB> m_pixels;  // row by row from the top
  HICON m_sourceIcon = nullptr;
};

}  // namespace Gdiplus
