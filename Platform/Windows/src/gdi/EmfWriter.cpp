// The EMF writer: a metafile's recorded list replayed through libEMF into a memory stream.
//
// Implementation notes:
// - The only file that includes libEMF. libEMF exports its GDI calls under their plain C names; the
//   stand-in's functions of the same names have C++ linkage, so every call here binds to libEMF.
// - Pens, brushes and fonts are made once per distinct value, selected when a drawing record needs
//   them, and freed before the metafile is closed. SaveDC and RestoreDC keep the writer's idea of the
//   selection in step with the DC's.
// - What libEMF lacks is emulated: AngleArc as a line to the arc's start and ArcTo (for a clockwise
//   sweep the same arc drawn from its end, then a move to the end); an XOR region fill as one path of
//   its polygons filled with the ALTERNATE rule; SetGraphicsMode as nothing. libEMF's StretchDIBits
//   writes no record, so each bitmap is first written as a SETMITERLIMIT placeholder (the writer draws
//   nothing else that uses one) and the placeholders are then replaced by EMR_STRETCHDIBITS records
//   of our own, with the header's bounds, byte and record counts corrected.
// - FillRect is a Rectangle under the null pen; DrawTextW is kept as an ExtTextOutW at its computed origin.
// - libEMF reads the description past its double terminator: it gets a copy with two more zero units.
#include "gdi/EmfRecords.h"

#include <libEMF/emf.h>
// The library's Windows-style header defines these as macros.
#undef min
#undef max
#undef TextOut
#undef ExtTextOut

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

namespace kvs::standin::emf {

namespace {

constexpr std::uint32_t kEmrEof = 14;
constexpr std::uint32_t kEmrSetMiterLimit = 58;
constexpr std::uint32_t kEmrStretchDIBits = 81;
constexpr std::size_t kHeaderBoundsOffset = 8;
constexpr std::size_t kHeaderBytesOffset = 48;
constexpr std::size_t kHeaderDeviceOffset = 72;
constexpr std::size_t kHeaderMillimetresOffset = 80;
constexpr std::size_t kHeaderRecordsOffset = 52;
constexpr double kPi = 3.14159265358979323846;

std::uint32_t ReadU32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

void PutU32(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void SetU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A bitmap's record with the map mode it was drawn under.
struct Placed {
  const Record* record;
  std::int64_t mapMode;
};

// The inclusive bounds a stretch covers, normalised whatever the signs of its width and height.
Rect StretchBounds(const Rect& to) {
  const auto end = [](std::int32_t from, std::int32_t size) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{from} + size, INT32_MIN, INT32_MAX));
  };
  const std::int32_t right = end(to.left, to.right), bottom = end(to.top, to.bottom);
  return Rect{std::min(to.left, right), std::min(to.top, bottom), std::max(to.left, right), std::max(to.top, bottom)};
}

// Logical units per millimetre of a metric or English map mode; 0 for MM_TEXT and the modes whose
// extents the program sets (logical units are then device units).
double UnitsPerMillimetre(std::int64_t mapMode) {
  switch (mapMode) {
    case 2: return 10.0;              // MM_LOMETRIC
    case 3: return 100.0;             // MM_HIMETRIC
    case 4: return 100.0 / 25.4;      // MM_LOENGLISH
    case 5: return 1000.0 / 25.4;     // MM_HIENGLISH
    case 6: return 1440.0 / 25.4;     // MM_TWIPS
    default: return 0.0;
  }
}

// A logical point in device units, as libEMF takes the bounds of its own records: through the
// header's reference device (pixels per millimetre), y turned upwards for the metric modes.
Point ToDevice(const std::vector<std::uint8_t>& bytes, std::int64_t mapMode, std::int32_t x, std::int32_t y) {
  const double units = UnitsPerMillimetre(mapMode);
  const auto field = [&bytes](std::size_t at) { return static_cast<std::int32_t>(ReadU32(bytes, at)); };
  const std::int32_t pixelsX = field(kHeaderDeviceOffset), pixelsY = field(kHeaderDeviceOffset + 4);
  const std::int32_t millimetresX = field(kHeaderMillimetresOffset), millimetresY = field(kHeaderMillimetresOffset + 4);
  if (units == 0.0 || millimetresX <= 0 || millimetresY <= 0) return Point{x, y};
  const auto clamp = [](double value) {
    return static_cast<std::int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
  };
  return Point{clamp(x / units * pixelsX / millimetresX), clamp(-y / units * pixelsY / millimetresY)};
}

// A bitmap's inclusive bounds in device units.
Rect DeviceBounds(const std::vector<std::uint8_t>& bytes, const Placed& bitmap) {
  const Rect logical = StretchBounds(bitmap.record->destination);
  const Point a = ToDevice(bytes, bitmap.mapMode, logical.left, logical.top);
  const Point b = ToDevice(bytes, bitmap.mapMode, logical.right, logical.bottom);
  return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// EMR_STRETCHDIBITS with a 32-bit bottom-up DIB of the whole source bitmap, with its device bounds.
std::vector<std::uint8_t> StretchDIBitsRecord(const Record& record, const Rect& bounds) {
  const Bitmap& bitmap = record.bitmap;
  const auto width = static_cast<std::uint32_t>(bitmap.width);
  const auto height = static_cast<std::uint32_t>(bitmap.height);
  constexpr std::uint32_t kFixedSize = 80;  // the record's fields up to the header
  constexpr std::uint32_t kInfoSize = 40;   // BITMAPINFOHEADER
  const std::uint32_t bitsSize = width * height * 4;
  const Rect& to = record.destination;
  std::vector<std::uint8_t> out;
  PutU32(out, kEmrStretchDIBits);
  PutU32(out, kFixedSize + kInfoSize + bitsSize);
  PutU32(out, static_cast<std::uint32_t>(bounds.left));
  PutU32(out, static_cast<std::uint32_t>(bounds.top));
  PutU32(out, static_cast<std::uint32_t>(bounds.right));
  PutU32(out, static_cast<std::uint32_t>(bounds.bottom));
  PutU32(out, static_cast<std::uint32_t>(to.left));   // xDest
  PutU32(out, static_cast<std::uint32_t>(to.top));    // yDest
  PutU32(out, static_cast<std::uint32_t>(record.source.left));
  PutU32(out, static_cast<std::uint32_t>(record.source.top));
  PutU32(out, static_cast<std::uint32_t>(record.source.right));   // cxSrc
  PutU32(out, static_cast<std::uint32_t>(record.source.bottom));  // cySrc
  PutU32(out, kFixedSize);                                         // offBmiSrc
  PutU32(out, kInfoSize);                                          // cbBmiSrc
  PutU32(out, kFixedSize + kInfoSize);                             // offBitsSrc
  PutU32(out, bitsSize);                                           // cbBitsSrc
  PutU32(out, 0);                                                  // DIB_RGB_COLORS
  PutU32(out, 0xCC0020);                                           // SRCCOPY
  PutU32(out, static_cast<std::uint32_t>(to.right));               // cxDest
  PutU32(out, static_cast<std::uint32_t>(to.bottom));              // cyDest: its sign mirrors
  PutU32(out, kInfoSize);
  PutU32(out, width);
  PutU32(out, height);  // positive: rows from the bottom
  out.push_back(1);
  out.push_back(0);  // planes
  out.push_back(32);
  out.push_back(0);  // bits per pixel
  PutU32(out, 0);    // BI_RGB
  PutU32(out, bitsSize);
  for (int i = 0; i < 4; ++i) PutU32(out, 0);  // resolution and colour counts
  for (std::uint32_t row = height; row-- > 0;)
    for (std::uint32_t column = 0; column < width; ++column) PutU32(out, bitmap.pixels[row * width + column]);
  return out;
}

// Merges the bitmaps' bounds, in device units, into the header's (which libEMF made from the other
// records; right below left means none yet).
void MergeBounds(std::vector<std::uint8_t>& bytes, const std::vector<Placed>& bitmaps) {
  auto field = [&bytes](int i) { return static_cast<std::int32_t>(ReadU32(bytes, kHeaderBoundsOffset + 4 * i)); };
  Rect merged{field(0), field(1), field(2), field(3)};
  bool empty = merged.right < merged.left || merged.bottom < merged.top;
  for (const Placed& bitmap : bitmaps) {
    const Rect bounds = DeviceBounds(bytes, bitmap);
    if (empty) {
      merged = bounds;
      empty = false;
      continue;
    }
    merged = Rect{std::min(merged.left, bounds.left), std::min(merged.top, bounds.top),
                  std::max(merged.right, bounds.right), std::max(merged.bottom, bounds.bottom)};
  }
  const std::int32_t values[] = {merged.left, merged.top, merged.right, merged.bottom};
  for (int i = 0; i < 4; ++i) SetU32(bytes, kHeaderBoundsOffset + 4 * i, static_cast<std::uint32_t>(values[i]));
}

// Replaces the placeholders by the bitmaps' records, in order, with the header's bounds and counts
// corrected. False when the bytes are not as libEMF writes them.
bool PlaceBitmaps(std::vector<std::uint8_t>& bytes, const std::vector<Placed>& bitmaps) {
  if (bytes.size() < 88) return false;
  std::vector<std::uint8_t> out;
  std::size_t at = 0;
  std::size_t next = 0;
  std::uint32_t records = 0;
  while (at + 8 <= bytes.size()) {
    const std::uint32_t type = ReadU32(bytes, at);
    const std::uint32_t size = ReadU32(bytes, at + 4);
    if (size < 8 || size % 4 != 0 || size > bytes.size() - at) return false;
    ++records;
    if (type == kEmrSetMiterLimit && next < bitmaps.size()) {
      const Placed& bitmap = bitmaps[next++];
      const std::vector<std::uint8_t> record = StretchDIBitsRecord(*bitmap.record, DeviceBounds(bytes, bitmap));
      out.insert(out.end(), record.begin(), record.end());
    } else {
      out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    at += size;
    if (type == kEmrEof) break;
  }
  if (next != bitmaps.size() || at != bytes.size()) return false;
  SetU32(out, kHeaderBytesOffset, static_cast<std::uint32_t>(out.size()));
  SetU32(out, kHeaderRecordsOffset, records);
  if (!bitmaps.empty()) MergeBounds(out, bitmaps);
  bytes = std::move(out);
  return true;
}

POINT ToPoint(const Point& point) { return POINT{point.x, point.y}; }

std::vector<POINT> ToPoints(const std::vector<Point>& points) {
  std::vector<POINT> out;
  out.reserve(points.size());
  for (const Point& point : points) out.push_back(ToPoint(point));
  return out;
}

// A point of a circle at an angle, as GDI measures arcs (counter-clockwise with y downwards).
POINT OnCircle(const Record& record, double degrees) {
  const double radians = degrees * kPi / 180.0;
  const double r = static_cast<double>(record.radius);
  return POINT{static_cast<LONG>(std::lround(record.points[0].x + r * std::cos(radians))),
               static_cast<LONG>(std::lround(record.points[0].y - r * std::sin(radians)))};
}

class Replay {
 public:
  explicit Replay(HDC dc) : m_dc(dc) {}

  ~Replay() {
    SelectObject(m_dc, GetStockObject(BLACK_PEN));
    SelectObject(m_dc, GetStockObject(WHITE_BRUSH));
    SelectObject(m_dc, GetStockObject(SYSTEM_FONT));
    for (auto& [value, handle] : m_pens) DeleteObject(handle);
    for (auto& [value, handle] : m_brushes) DeleteObject(handle);
    for (auto& [value, handle] : m_fonts) DeleteObject(handle);
  }

  void play(const Record& record) {
    switch (record.op) {
      case Op::SetMapMode: SetMapMode(m_dc, static_cast<INT>(record.value)); return;
      case Op::SetGraphicsMode: return;
      case Op::SetTextAlign: SetTextAlign(m_dc, static_cast<UINT>(record.value)); return;
      case Op::SetTextColor: SetTextColor(m_dc, static_cast<COLORREF>(record.value)); return;
      case Op::SetBkColor: SetBkColor(m_dc, static_cast<COLORREF>(record.value)); return;
      case Op::SetBkMode: SetBkMode(m_dc, static_cast<INT>(record.value)); return;
      case Op::SaveDC:
        SaveDC(m_dc);
        m_saved.push_back(m_current);
        return;
      case Op::RestoreDC: return restore(record.value);
      case Op::MoveTo: MoveToEx(m_dc, record.points[0].x, record.points[0].y, nullptr); return;
      case Op::LineTo:
        use(record, false);
        LineTo(m_dc, record.points[0].x, record.points[0].y);
        return;
      case Op::Polyline: {
        use(record, false);
        const std::vector<POINT> points = ToPoints(record.points);
        Polyline(m_dc, points.data(), static_cast<INT>(points.size()));
        return;
      }
      case Op::Polygon: {
        use(record, true);
        const std::vector<POINT> points = ToPoints(record.points);
        Polygon(m_dc, points.data(), static_cast<INT>(points.size()));
        return;
      }
      case Op::AngleArc: return angleArc(record);
      case Op::TextOut: {
        use(record, false);
        selectFont(record.font);
        std::u16string text = record.text;
        TextOutW(m_dc, record.points[0].x, record.points[0].y, reinterpret_cast<LPCWSTR>(text.c_str()),
                 static_cast<INT>(text.size()));
        return;
      }
      case Op::ExtTextOut: {
        use(record, false);
        selectFont(record.font);
        const std::u16string text = record.text;
        const RECT box{record.destination.left, record.destination.top, record.destination.right,
                       record.destination.bottom};
        ExtTextOutW(m_dc, record.points[0].x, record.points[0].y, static_cast<UINT>(record.value),
                    record.boxed ? &box : nullptr, reinterpret_cast<LPCWSTR>(text.c_str()),
                    static_cast<UINT>(text.size()), nullptr);
        return;
      }
      case Op::Rectangle:
        use(record, true);
        Rectangle(m_dc, record.points[0].x, record.points[0].y, record.points[1].x, record.points[1].y);
        return;
      case Op::FillRect:
        // The brush alone: no outline.
        select(m_current.pen, GetStockObject(NULL_PEN));
        selectBrush(record.brush);
        Rectangle(m_dc, record.points[0].x, record.points[0].y, record.points[1].x, record.points[1].y);
        return;
      case Op::FillRegion: return fillRegion(record);
      case Op::StretchBlt: SetMiterLimit(m_dc, 10.0F, nullptr); return;
    }
  }

 private:
  struct Selection {
    HGDIOBJ pen = 0;  // libEMF's handles are integers
    HGDIOBJ brush = 0;
    HGDIOBJ font = 0;
  };

  void restore(std::int64_t level) {
    RestoreDC(m_dc, static_cast<INT>(level));
    const auto count = static_cast<std::int64_t>(m_saved.size());
    const std::int64_t index = level > 0 ? level - 1 : count + level;
    if (index < 0 || index >= count) return;
    m_current = m_saved[static_cast<std::size_t>(index)];
    m_saved.resize(static_cast<std::size_t>(index));
  }

  void select(HGDIOBJ& slot, HGDIOBJ object) {
    if (slot == object) return;
    SelectObject(m_dc, object);
    slot = object;
  }

  // Selects the record's pen, and its brush for a filled figure.
  void use(const Record& record, bool filled) {
    const auto penKey = std::make_tuple(record.pen.style, record.pen.width, record.pen.colour);
    HGDIOBJ& pen = m_pens[penKey];
    if (!pen) pen = CreatePen(record.pen.style, record.pen.width, record.pen.colour);
    select(m_current.pen, pen);
    if (filled) selectBrush(record.brush);
  }

  void selectBrush(const Brush& brush) {
    if (brush.hollow) return select(m_current.brush, GetStockObject(NULL_BRUSH));
    HGDIOBJ& made = m_brushes[brush.colour];
    if (!made) made = CreateSolidBrush(brush.colour);
    select(m_current.brush, made);
  }

  void selectFont(const Font& font) {
    const auto key = std::make_tuple(font.height, font.width, font.escapement, font.orientation, font.weight,
                                     font.italic, font.underline, font.strikeOut, font.charSet, font.outPrecision,
                                     font.clipPrecision, font.quality, font.pitchAndFamily, font.face);
    HGDIOBJ& made = m_fonts[key];
    if (!made) {
      LOGFONTW logFont;
      std::memset(&logFont, 0, sizeof logFont);
      logFont.lfHeight = font.height;
      logFont.lfWidth = font.width;
      logFont.lfEscapement = font.escapement;
      logFont.lfOrientation = font.orientation;
      logFont.lfWeight = font.weight;
      logFont.lfItalic = font.italic;
      logFont.lfUnderline = font.underline;
      logFont.lfStrikeOut = font.strikeOut;
      logFont.lfCharSet = font.charSet;
      logFont.lfOutPrecision = font.outPrecision;
      logFont.lfClipPrecision = font.clipPrecision;
      logFont.lfQuality = font.quality;
      logFont.lfPitchAndFamily = font.pitchAndFamily;
      for (std::size_t i = 0; i < font.face.size() && i < LF_FACESIZE - 1; ++i) logFont.lfFaceName[i] = font.face[i];
      made = CreateFontIndirectW(&logFont);
    }
    select(m_current.font, made);
  }

  void angleArc(const Record& record) {
    use(record, false);
    const Point& centre = record.points[0];
    const auto r = static_cast<LONG>(record.radius);
    const POINT start = OnCircle(record, record.startDegrees);
    const POINT end = OnCircle(record, record.startDegrees + record.sweepDegrees);
    LineTo(m_dc, start.x, start.y);
    const LONG left = centre.x - r, top = centre.y - r, right = centre.x + r, bottom = centre.y + r;
    if (record.sweepDegrees >= 0) {
      ArcTo(m_dc, left, top, right, bottom, start.x, start.y, end.x, end.y);
      return;
    }
    MoveToEx(m_dc, end.x, end.y, nullptr);
    ArcTo(m_dc, left, top, right, bottom, end.x, end.y, start.x, start.y);
    MoveToEx(m_dc, end.x, end.y, nullptr);
  }

  void fillRegion(const Record& record) {
    selectBrush(record.brush);
    SetPolyFillMode(m_dc, ALTERNATE);
    BeginPath(m_dc);
    for (const std::vector<Point>& loop : record.polygons) {
      const std::vector<POINT> points = ToPoints(loop);
      Polygon(m_dc, points.data(), static_cast<INT>(points.size()));
    }
    EndPath(m_dc);
    FillPath(m_dc);
  }

  HDC m_dc;
  Selection m_current;
  std::vector<Selection> m_saved;
  std::map<std::tuple<int, int, std::uint32_t>, HGDIOBJ> m_pens;
  std::map<std::uint32_t, HGDIOBJ> m_brushes;
  std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::uint8_t,
                      std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                      std::uint8_t, std::u16string>,
           HGDIOBJ>
      m_fonts;
};

// Plays every record into a libEMF DC writing to the stream, and closes the metafile.
bool WriteTo(FILE* stream, const Metafile& metafile) {
  const RECT frame{metafile.frame.left, metafile.frame.top, metafile.frame.right, metafile.frame.bottom};
  std::u16string description = metafile.description;
  description.append(2, u'\0');  // plus the terminator c_str() adds
  HDC dc = CreateEnhMetaFileWithFILEW(0, stream, &frame, reinterpret_cast<LPCWSTR>(description.c_str()));
  if (!dc) return false;
  {
    Replay replay(dc);
    for (const Record& record : metafile.records) replay.play(record);
  }
  HENHMETAFILE closed = CloseEnhMetaFileWithFILE(dc);
  if (!closed) return false;
  DeleteEnhMetaFile(closed);
  return true;
}

}  // namespace

bool WriteEmf(const Metafile& metafile, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  char* buffer = nullptr;
  std::size_t size = 0;
  FILE* stream = open_memstream(&buffer, &size);
  if (!stream) return false;
  const bool written = WriteTo(stream, metafile);
  const bool closed = std::fclose(stream) == 0;
  if (written && closed && buffer) bytes.assign(buffer, buffer + size);
  std::free(buffer);
  std::vector<Placed> bitmaps;
  std::int64_t mapMode = 1;  // MM_TEXT
  for (const Record& record : metafile.records) {
    if (record.op == Op::SetMapMode) mapMode = record.value;
    if (record.op == Op::StretchBlt) bitmaps.push_back(Placed{&record, mapMode});
  }
  if (!bytes.empty() && PlaceBitmaps(bytes, bitmaps)) return true;
  bytes.clear();
  return false;
}

}  // namespace kvs::standin::emf
