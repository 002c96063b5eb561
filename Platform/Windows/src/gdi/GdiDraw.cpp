// GDI drawing: every call journaled to "win.gdi" with the DC's state (a metafile DC also records it);
// text extents by the text metric.
#include <Windows/Gdi.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/TextMetric.h>

#include "gdi/GdiTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

namespace emf = kvs::standin::emf;
using kvs::standin::DcState;
using kvs::standin::GdiKind;
using kvs::standin::GdiObject;
using kvs::standin::GdiTable;
using kvs::standin::StateOf;

namespace {

constexpr double kDefaultFontHeight = 16;

std::string PointText(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

std::string RectText(const RECT& rect) {
  return PointText(rect.left, rect.top) + "," + PointText(rect.right, rect.bottom);
}

std::string Quoted(std::u16string_view text) {
  std::string quoted(1, '"');
  quoted += kvs::testing::text(text);
  quoted += '"';
  return quoted;
}

std::string Hex(UINT value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%X", value);
  return buffer;
}

// One journal line: the call's arguments, then the DC's state.
void Journal(const char* call, const DcState& state, const std::string& arguments) {
  if (!kvs::testing::active()) return;
  kvs::testing::record("win.gdi", call, arguments + " | " + GdiTable::instance().describeState(state));
}

// A metric length in pixels: saturated to 32 bits (NaN is 0), rounded halves away from zero.
LONG ToPixels(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= static_cast<double>(std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
  if (rounded >= static_cast<double>(std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
  return static_cast<LONG>(rounded);
}

double FontHeight(const DcState& state) {
  const GdiObject* font = GdiTable::instance().peek(state.font);
  if (!font || font->height == 0) return kDefaultFontHeight;
  return std::fabs(static_cast<double>(font->height));
}

SIZE Extent(const DcState& state, std::u16string_view text) {
  const kvs::standin::TextExtents extents =
      kvs::standin::MeasureText(text, FontHeight(state), 1.0, 1.0, kvs::standin::TextCodes::Plain);
  return SIZE{ToPixels(extents.width), ToPixels(extents.height)};
}

// The text of count units (-1 or any negative: up to the terminator); false for a null text with units.
bool TextArgument(LPCWSTR text, int count, std::u16string_view& out) {
  if (!text) {
    out = {};
    return count <= 0;
  }
  out = count < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<std::size_t>(count));
  return true;
}

// The text as DrawTextW shows it: without DT_NOPREFIX "&x" is "x" and "&&" is "&".
std::u16string ShownText(std::u16string_view text, bool noPrefix) {
  if (noPrefix) return std::u16string(text);
  std::u16string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && ++i >= text.size()) break;
    shown += text[i];
  }
  return shown;
}

// Where DrawTextW puts the text in its rectangle.
POINT TextOrigin(const RECT& rect, SIZE extent, UINT format) {
  POINT origin{rect.left, rect.top};
  if (format & DT_CENTER)
    origin.x = rect.left + (rect.right - rect.left - extent.cx) / 2;
  else if (format & DT_RIGHT)
    origin.x = rect.right - extent.cx;
  if (!(format & DT_SINGLELINE)) return origin;
  if (format & DT_VCENTER)
    origin.y = rect.top + (rect.bottom - rect.top - extent.cy) / 2;
  else if (format & DT_BOTTOM)
    origin.y = rect.bottom - extent.cy;
  return origin;
}

std::vector<emf::Point> Neutral(const POINT* points, int count) {
  std::vector<emf::Point> out;
  for (int i = 0; i < count; ++i) out.push_back(emf::Point{points[i].x, points[i].y});
  return out;
}

std::string PointsText(const POINT* points, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i ? " " : "") + PointText(points[i].x, points[i].y);
  return text;
}

// A metafile DC's record of a drawing call at points.
void Record(HDC dc, const DcState& state, emf::Op op, std::vector<emf::Point> points,
            const std::function<void(emf::Record&)>& fill = {}) {
  emf::Record record;
  record.op = op;
  record.points = std::move(points);
  if (fill) fill(record);
  kvs::standin::RecordCall(dc, state, std::move(record));
}

std::string Degrees(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

// A point of the circle at an angle, as GDI measures arcs: counter-clockwise with y downwards.
POINT OnCircle(int x, int y, DWORD radius, double degrees) {
  const double radians = degrees * std::numbers::pi / 180.0;
  const double r = static_cast<double>(radius);
  return POINT{ToPixels(x + r * std::cos(radians)), ToPixels(y - r * std::sin(radians))};
}

// The loops whose even-odd fill is the region: every polygon of the XOR tree.
void Loops(const kvs::standin::RegionTree& region, std::vector<std::vector<emf::Point>>& loops) {
  if (region.parts.empty()) {
    loops.push_back(Neutral(region.points.data(), static_cast<int>(region.points.size())));
    return;
  }
  for (const kvs::standin::RegionTree& part : region.parts) Loops(part, loops);
}

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DcState* state = StateOf(dc, "FillRect");
  if (!state || !rect) return 0;
  const std::string filler = kvs::standin::ResolveBrush(brush, "FillRect");
  if (filler.empty()) return 0;
  Journal("FillRect", *state, RectText(*rect) + " " + filler);
  Record(dc, *state, emf::Op::FillRect, {emf::Point{rect->left, rect->top}, emf::Point{rect->right, rect->bottom}},
         [&](emf::Record& record) { record.brush = kvs::standin::BrushOf(brush); });
  return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DcState* state = StateOf(dc, "Rectangle");
  if (!state) return FALSE;
  Journal("Rectangle", *state, RectText(RECT{left, top, right, bottom}));
  Record(dc, *state, emf::Op::Rectangle, {emf::Point{left, top}, emf::Point{right, bottom}});
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  DcState* state = StateOf(dc, "MoveToEx");
  if (!state) return FALSE;
  if (previous) *previous = state->position;
  state->position = POINT{x, y};
  Journal("MoveToEx", *state, PointText(x, y));
  Record(dc, *state, emf::Op::MoveTo, {emf::Point{x, y}});
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  DcState* state = StateOf(dc, "LineTo");
  if (!state) return FALSE;
  const POINT from = state->position;
  state->position = POINT{x, y};
  Journal("LineTo", *state, PointText(from.x, from.y) + " " + PointText(x, y));
  Record(dc, *state, emf::Op::LineTo, {emf::Point{x, y}});
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  DcState* state = StateOf(dc, "Polyline");
  if (!state || !points || count < 2) return FALSE;
  Journal("Polyline", *state, PointsText(points, count));
  Record(dc, *state, emf::Op::Polyline, Neutral(points, count));
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
  DcState* state = StateOf(dc, "Polygon");
  if (!state || !points || count < 2) return FALSE;
  Journal("Polygon", *state, PointsText(points, count));
  Record(dc, *state, emf::Op::Polygon, Neutral(points, count));
  return TRUE;
}

BOOL AngleArc(HDC dc, int x, int y, DWORD radius, FLOAT startAngle, FLOAT sweepAngle) {
  DcState* state = StateOf(dc, "AngleArc");
  if (!state || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) return FALSE;
  state->position = OnCircle(x, y, radius, static_cast<double>(startAngle) + static_cast<double>(sweepAngle));
  Journal("AngleArc", *state,
          PointText(x, y) + " " + std::to_string(radius) + " " + Degrees(startAngle) + " " + Degrees(sweepAngle));
  Record(dc, *state, emf::Op::AngleArc, {emf::Point{x, y}}, [&](emf::Record& record) {
    record.radius = radius;
    record.startDegrees = startAngle;
    record.sweepDegrees = sweepAngle;
  });
  return TRUE;
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
  DcState* state = StateOf(dc, "FillRgn");
  if (!state) return FALSE;
  const GdiObject* found = kvs::standin::ObjectOf(region, GdiKind::Region, "FillRgn");
  const std::string filler = kvs::standin::ResolveBrush(brush, "FillRgn");
  if (!found || filler.empty()) return FALSE;
  Journal("FillRgn", *state, GdiTable::instance().describe(region) + " " + filler);
  Record(dc, *state, emf::Op::FillRegion, {}, [&](emf::Record& record) {
    Loops(found->region, record.polygons);
    record.brush = kvs::standin::BrushOf(brush);
  });
  return TRUE;
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop) {
  DcState* state = StateOf(destination, "StretchBlt");
  DcState* from = StateOf(source, "StretchBlt");
  if (!state || !from || !from->bitmap || rop != SRCCOPY) return FALSE;
  const GdiObject* bitmap = GdiTable::instance().peek(from->bitmap);
  const long long right = static_cast<long long>(sourceX) + sourceWidth;
  const long long bottom = static_cast<long long>(sourceY) + sourceHeight;
  if (sourceX < 0 || sourceY < 0 || sourceWidth < 1 || sourceHeight < 1 || right > bitmap->bitmap.width ||
      bottom > bitmap->bitmap.height)
    return FALSE;
  Journal("StretchBlt", *state,
          RectText(RECT{x, y, width, height}) + " " + GdiTable::instance().describe(from->bitmap) + " " +
              RectText(RECT{sourceX, sourceY, sourceWidth, sourceHeight}));
  Record(destination, *state, emf::Op::StretchBlt, {}, [&](emf::Record& record) {
    record.destination = emf::Rect{x, y, width, height};
    record.source = emf::Rect{sourceX, sourceY, sourceWidth, sourceHeight};
    record.bitmap = bitmap->bitmap;
  });
  return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  DcState* state = StateOf(dc, "TextOutW");
  std::u16string_view shown;
  if (!state || count < 0 || !TextArgument(text, count, shown)) return FALSE;
  Journal("TextOutW", *state, PointText(x, y) + " " + Quoted(shown));
  Record(dc, *state, emf::Op::TextOut, {emf::Point{x, y}}, [&](emf::Record& record) { record.text = shown; });
  return TRUE;
}

BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT*) {
  DcState* state = StateOf(dc, "ExtTextOutW");
  std::u16string_view shown;
  if (!state || count > static_cast<UINT>(std::numeric_limits<int>::max()) ||
      !TextArgument(text, static_cast<int>(count), shown))
    return FALSE;
  Journal("ExtTextOutW", *state,
          PointText(x, y) + " " + Hex(options) + " " + (rect ? RectText(*rect) : std::string("-")) + " " +
              Quoted(shown));
  Record(dc, *state, emf::Op::ExtTextOut, {emf::Point{x, y}}, [&](emf::Record& record) {
    record.value = options;
    record.text = shown;
    record.boxed = rect != nullptr;
    if (rect) record.destination = emf::Rect{rect->left, rect->top, rect->right, rect->bottom};
  });
  return TRUE;
}

int DrawTextW(HDC dc, LPCWSTR text, int count, RECT* rect, UINT format) {
  DcState* state = StateOf(dc, "DrawTextW");
  std::u16string_view given;
  if (!state || !rect || !TextArgument(text, count, given)) return 0;
  const std::u16string shown = ShownText(given, (format & DT_NOPREFIX) != 0);
  std::u16string measured = shown;
  if (format & DT_SINGLELINE) std::replace(measured.begin(), measured.end(), u'\n', u' ');
  const SIZE extent = Extent(*state, measured);
  if (format & DT_CALCRECT) {
    rect->right = rect->left + extent.cx;
    rect->bottom = rect->top + extent.cy;
    return extent.cy;
  }
  const POINT origin = TextOrigin(*rect, extent, format);
  Journal("DrawTextW", *state,
          RectText(*rect) + " " + Hex(format) + " " + Quoted(shown) + " at " + PointText(origin.x, origin.y));
  // A metafile keeps the text as a text record at the place computed above.
  Record(dc, *state, emf::Op::ExtTextOut, {emf::Point{origin.x, origin.y}},
         [&](emf::Record& record) { record.text = measured; });
  return extent.cy;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  DcState* state = StateOf(dc, "GetTextExtentPoint32W");
  std::u16string_view measured;
  if (!state || !size || count < 0 || !TextArgument(text, count, measured)) return FALSE;
  *size = Extent(*state, measured);
  return TRUE;
}
