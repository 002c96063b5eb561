// The host's text style: its values, filling from a record, and text extents by the shared metric.
#include <Host/AcGiTextStyle.h>

#include <Host/AcDbSymbolTables.h>
#include <Windows/Testing/Journal.h>
#include <Windows/TextMetric.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

const ACHAR* Text(const ACHAR* text) { return text ? text : u""; }

}  // namespace

int AcGiTextStyle::loadStyleRec(AcDbDatabase* database) const {
  return database || acdbHostApplicationServices()->workingDatabase() ? 1 : 0;
}

Acad::ErrorStatus AcGiTextStyle::font(const ACHAR*& typeface, bool& bold, bool& italic, int& charset,
                                      int& pitchAndFamily) const {
  typeface = m_typeface.c_str();
  bold = m_bold;
  italic = m_italic;
  charset = m_charset;
  pitchAndFamily = m_pitchAndFamily;
  return Acad::eOk;
}

Acad::ErrorStatus AcGiTextStyle::setFont(const ACHAR* typeface, bool bold, bool italic, int charset,
                                         int pitchAndFamily) {
  m_typeface = Text(typeface);
  m_bold = bold;
  m_italic = italic;
  m_charset = charset;
  m_pitchAndFamily = pitchAndFamily;
  return Acad::eOk;
}

void AcGiTextStyle::setFileName(const ACHAR* name) { m_fileName = Text(name); }

void AcGiTextStyle::setBigFontFileName(const ACHAR* name) { m_bigFont = Text(name); }

Acad::ErrorStatus AcGiTextStyle::setStyleName(const ACHAR* name) {
  m_styleName = Text(name);
  return Acad::eOk;
}

AcGePoint2d AcGiTextStyle::extents(const ACHAR* text, bool penups, int length, bool raw, AcGiWorldDraw*) const {
  using kvs::testing::num;
  kvs::testing::record(
      "host.textstyle", "extents",
      kvs::testing::text(m_styleName) + " size=" + num(m_size) + " xscale=" + num(m_xScale) +
          " oblique=" + num(m_obliquing) + " tracking=" + num(m_tracking) + " vertical=" + num(m_vertical) +
          " underline=" + num(m_underlined) + " overline=" + num(m_overlined) + " backward=" +
          num(m_backward) + " upsideDown=" + num(m_upsideDown) + " file=" + kvs::testing::text(m_fileName) +
          " bigfont=" + kvs::testing::text(m_bigFont) + " font=" + kvs::testing::text(m_typeface));
  if (!text) return AcGePoint2d(0.0, 0.0);
  std::u16string_view view(text);
  if (length >= 0) view = view.substr(0, std::min(view.size(), static_cast<std::size_t>(length)));
  if (!penups) view = view.substr(0, view.find_last_not_of(u' ') + 1);
  if (view.empty()) return AcGePoint2d(0.0, 0.0);
  if (m_vertical) {
    // One character under the other: a column one character cell wide, one text size per character
    // spaced by the tracking factor.
    return AcGePoint2d(m_size * m_xScale, static_cast<double>(view.size()) * m_size * m_tracking);
  }
  const kvs::standin::TextExtents measured = kvs::standin::MeasureText(
      view, m_size, m_xScale, 1.0, raw ? kvs::standin::TextCodes::Plain : kvs::standin::TextCodes::Format);
  // The tracking factor spaces the characters; a slant moves the top of the last one by the text size
  // times its tangent; each line over or under the text adds a fifth of the text size.
  const double width = measured.width * m_tracking + m_size * std::fabs(std::tan(m_obliquing));
  const double lines = (m_underlined ? 1.0 : 0.0) + (m_overlined ? 1.0 : 0.0);
  return AcGePoint2d(width, measured.height + lines * m_size / 5.0);
}

Acad::ErrorStatus fromAcDbTextStyle(AcGiTextStyle& style, const AcDbObjectId& styleId) {
  AcDbObject* object = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(object, styleId, AcDb::kForRead); status != Acad::eOk) return status;
  const auto* record = AcDbTextStyleTableRecord::cast(object);
  if (!record) {
    object->close();
    return Acad::eNotThatKindOfClass;
  }
  AcGiTextStyle filled;
  const ACHAR* text = nullptr;
  record->getName(text);
  filled.setStyleName(text);
  record->fileName(text);
  filled.setFileName(text);
  record->bigFontFileName(text);
  filled.setBigFontFileName(text);
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  record->font(text, bold, italic, charset, pitch);
  filled.setFont(text, bold, italic, charset, pitch);
  filled.setTextSize(record->textSize());
  filled.setXScale(record->xScale());
  filled.setObliquingAngle(record->obliquingAngle());
  filled.setBackward(record->isBackwards());
  filled.setUpsideDown(record->isUpsideDown());
  filled.setVertical(record->isVertical());
  object->close();
  style = filled;
  return Acad::eOk;
}
