// The recorded list of a metafile DC in a neutral form, shared by the GDI stand-in and the EMF writer.
//
// Implementation notes: this header includes no Windows header. The writer's library brings
// Windows-style declarations of its own (16-bit WCHAR, handles as integers) that clash with the
// stand-in's, so the writer sees only these plain structs. Colours are 0x00BBGGRR as COLORREF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvs::standin::emf {

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const Rect&) const = default;
};

struct Pen {
  int style = 0;
  int width = 1;
  std::uint32_t colour = 0;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  std::uint32_t colour = 0xFFFFFF;
  bool hollow = false;
  bool operator==(const Brush&) const = default;
};

// Every argument of a logical font; the face holds at most 31 units.
struct Font {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 400;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::u16string face;
  bool operator==(const Font&) const = default;
};

// Pixels in rows from the top, each 0x00RRGGBB (the byte order of a 32-bit DIB: blue first).
struct Bitmap {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint32_t> pixels;
};

enum class Op {
  SetMapMode,
  SetGraphicsMode,
  SetTextAlign,
  SetTextColor,
  SetBkColor,
  SetBkMode,
  SaveDC,
  RestoreDC,
  MoveTo,
  LineTo,
  Polyline,
  Polygon,
  AngleArc,
  TextOut,
  ExtTextOut,
  Rectangle,
  FillRect,
  FillRegion,
  StretchBlt,
};

// One call. Drawing records carry the pen, brush and font selected at the time (FillRegion and
// FillRect: the brush they were given).
struct Record {
  Op op = Op::SaveDC;
  std::int64_t value = 0;     // a mode, colour, alignment or restore level; ExtTextOut: the options
  // MoveTo, LineTo: the point; Polyline, Polygon; AngleArc: centre; TextOut, ExtTextOut: origin;
  // Rectangle, FillRect: the corners (left, top) and (right, bottom)
  std::vector<Point> points;
  std::uint32_t radius = 0;   // AngleArc
  double startDegrees = 0;    // AngleArc
  double sweepDegrees = 0;    // AngleArc
  std::u16string text;        // TextOut, ExtTextOut
  std::vector<std::vector<Point>> polygons;  // FillRegion: loops whose even-odd fill is the region
  bool boxed = false;         // ExtTextOut: a rectangle was given, in destination
  // StretchBlt: x, y, width, height (a negative height mirrors); ExtTextOut: the rectangle
  Rect destination;
  Rect source;                // StretchBlt: x, y, width, height in the bitmap
  Bitmap bitmap;              // StretchBlt
  Pen pen;
  Brush brush;
  Font font;
};

struct Metafile {
  Rect frame;  // 0.01 mm
  std::u16string description;
  std::vector<Record> records;
};

// Writes the metafile as EMF bytes. False when the library fails; the bytes are then empty.
bool WriteEmf(const Metafile& metafile, std::vector<std::uint8_t>& bytes);

}  // namespace kvs::standin::emf
