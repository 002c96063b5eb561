// GDI drawing: every call journaled to "win.gdi" with the DC's state; text extents by the text metric.
#include <Windows/Gdi.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>
#include <Windows/TextMetric.h>

#include "gdi/GdiTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

using kvs::standin::DcState;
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

}  // namespace

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  DcState* state = StateOf(dc, "FillRect");
  if (!state || !rect) return 0;
  const std::string filler = kvs::standin::ResolveBrush(brush, "FillRect");
  if (filler.empty()) return 0;
  Journal("FillRect", *state, RectText(*rect) + " " + filler);
  return 1;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  DcState* state = StateOf(dc, "Rectangle");
  if (!state) return FALSE;
  Journal("Rectangle", *state, RectText(RECT{left, top, right, bottom}));
  return TRUE;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
  DcState* state = StateOf(dc, "MoveToEx");
  if (!state) return FALSE;
  if (previous) *previous = state->position;
  state->position = POINT{x, y};
  Journal("MoveToEx", *state, PointText(x, y));
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  DcState* state = StateOf(dc, "LineTo");
  if (!state) return FALSE;
  const POINT from = state->position;
  state->position = POINT{x, y};
  Journal("LineTo", *state, PointText(from.x, from.y) + " " + PointText(x, y));
  return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
  DcState* state = StateOf(dc, "Polyline");
  if (!state || !points || count < 2) return FALSE;
  std::string arguments;
  for (int i = 0; i < count; ++i) {
    if (i) arguments += ' ';
    arguments += PointText(points[i].x, points[i].y);
  }
  Journal("Polyline", *state, arguments);
  return TRUE;
}

BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  DcState* state = StateOf(dc, "TextOutW");
  std::u16string_view shown;
  if (!state || count < 0 || !TextArgument(text, count, shown)) return FALSE;
  Journal("TextOutW", *state, PointText(x, y) + " " + Quoted(shown));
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
  return extent.cy;
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size) {
  DcState* state = StateOf(dc, "GetTextExtentPoint32W");
  std::u16string_view measured;
  if (!state || !size || count < 0 || !TextArgument(text, count, measured)) return FALSE;
  *size = Extent(*state, measured);
  return TRUE;
}
