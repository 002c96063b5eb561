// GDI objects: system colours, stock objects, pens, solid brushes, fonts and regions.
#include <Windows/Gdi.h>

#include "gdi/GdiTable.h"

#include <algorithm>
#include <iterator>

using kvs::standin::GdiKind;
using kvs::standin::GdiObject;
using kvs::standin::GdiTable;

// Builds pens, brushes, fonts and regions by filling a GdiObject and adding it to the shared
// GdiTable, which returns the handle. CreateFontW packs its arguments into a LOGFONTW and goes
// through CreateFontIndirectW, so both font calls follow one path. System brushes and stock
// objects come from the table's own cached entries instead. Both delete calls end in the table's
// deleteObject and differ in whether misuse is loud or just logged.
DWORD GetSysColor(int index) {
  const kvs::standin::SystemColour* entry = kvs::standin::FindSystemColour(index);
  return entry ? entry->colour : 0;
}

HBRUSH GetSysColorBrush(int index) { return GdiTable::instance().systemBrush(index); }

HGDIOBJ GetStockObject(int object) { return GdiTable::instance().stock(object); }

HPEN CreatePen(int style, int width, COLORREF colour) {
  GdiObject pen;
  pen.kind = GdiKind::Pen;
  pen.penStyle = style;
  // A negative width is stored as 0, so later readers need not handle one.
  pen.penWidth = width < 0 ? 0 : width;
  pen.colour = colour;
  return static_cast<HPEN>(GdiTable::instance().add(pen));
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  GdiObject brush;
  brush.kind = GdiKind::Brush;
  brush.colour = colour;
  return static_cast<HBRUSH>(GdiTable::instance().add(brush));
}

HFONT CreateFontIndirectW(const LOGFONTW* font) {
  if (!font) return nullptr;
  GdiObject made;
  made.kind = GdiKind::Font;
  made.height = font->lfHeight;
  made.weight = font->lfWeight;
  made.italic = font->lfItalic != 0;
  // Stops after LF_FACESIZE - 1 characters, which is 31, so a face name without a terminator is
  // not read past its array.
  for (int i = 0; i < LF_FACESIZE - 1 && font->lfFaceName[i]; ++i) made.face += font->lfFaceName[i];
  made.logFont = *font;
  // Clearing first removes whatever the caller's array held after the terminator. The face has at
  // most 31 characters, so the copy leaves a closing zero.
  std::fill(std::begin(made.logFont.lfFaceName), std::end(made.logFont.lfFaceName), WCHAR{0});
  std::copy(made.face.begin(), made.face.end(), made.logFont.lfFaceName);
  return static_cast<HFONT>(GdiTable::instance().add(made));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW font{height,
                width,
                escapement,
                orientation,
                weight,
                static_cast<BYTE>(italic),
                static_cast<BYTE>(underline),
                static_cast<BYTE>(strikeOut),
                static_cast<BYTE>(charSet),
                static_cast<BYTE>(outPrecision),
                static_cast<BYTE>(clipPrecision),
                static_cast<BYTE>(quality),
                static_cast<BYTE>(pitchAndFamily),
                {}};
  // A null face leaves the name empty. The array starts zeroed and its last element is not
  // written, so the name stays terminated.
  for (int i = 0; face && i < LF_FACESIZE - 1 && face[i]; ++i) font.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&font);
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (!points || count < 3 || (fillMode != WINDING && fillMode != ALTERNATE)) return nullptr;
  GdiObject region;
  region.kind = GdiKind::Region;
  region.region.points.assign(points, points + count);
  region.region.fillMode = fillMode;
  return static_cast<HRGN>(GdiTable::instance().add(region));
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode) {
  using kvs::standin::ObjectOf;
  GdiObject* target = ObjectOf(destination, GdiKind::Region, "CombineRgn");
  const GdiObject* first = ObjectOf(source1, GdiKind::Region, "CombineRgn");
  const GdiObject* second = ObjectOf(source2, GdiKind::Region, "CombineRgn");
  // XOR is the one mode handled. On ERROR the destination keeps its old region.
  if (!target || !first || !second || mode != RGN_XOR) return ERROR;
  // Built aside because the destination may also be one of the sources; changing it in place would
  // spoil a source before it is copied. The parts are copies, so the sources can be deleted
  // afterwards.
  kvs::standin::RegionTree combined;
  combined.parts = {first->region, second->region};
  target->region = std::move(combined);
  return COMPLEXREGION;
}

BOOL DeleteObject(HGDIOBJ object) { return GdiTable::instance().deleteObject(object, false); }

namespace kvs::standin {

BOOL DeleteObjectQuietly(HGDIOBJ object) { return GdiTable::instance().deleteObject(object, true); }

}  // namespace kvs::standin
