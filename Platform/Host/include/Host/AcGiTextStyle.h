// The host's text style for measuring and drawing text, filled from a text-style record.
//
// Implementation notes: no font is read. Extents come from the shared text metric
// (Windows/TextMetric.h) at the style's text size and width factor, changed by the tracking factor,
// the obliquing angle, the underline and overline flags and the vertical flag (see extents); the
// backward and upside-down flags are kept and change nothing. With the defaults (tracking 1, no slant,
// no lines, horizontal) a text measures as the multiline text's fragments do, so a fragment's measured
// length matches its own box. loadStyleRec has no font data to load: it answers whether a database (the
// given one, else the working one) is there.
#pragma once

#include <Host/AcDb.h>
#include <Host/AcGe.h>

#include <string>

class AcGiWorldDraw;

class KVS_HOST_API AcGiTextStyle {
 public:
  // Empty: no names, text size 0, width factor 1, obliquing 0, tracking 1, no flags.
  AcGiTextStyle() = default;

  // 1 when there is a database to load the style for (the given one, else the working one), else 0.
  int loadStyleRec(AcDbDatabase* database = nullptr) const;

  // The TrueType face (empty for a font-file style), valid while the style lives and its font is unchanged.
  Acad::ErrorStatus font(const ACHAR*& typeface, bool& bold, bool& italic, int& charset,
                         int& pitchAndFamily) const;
  // A null typeface stores an empty one.
  [[nodiscard]] Acad::ErrorStatus setFont(const ACHAR* typeface, bool bold, bool italic, int charset, int pitchAndFamily);

  double textSize() const { return m_size; }
  void setTextSize(double size) { m_size = size; }
  double xScale() const { return m_xScale; }
  void setXScale(double widthFactor) { m_xScale = widthFactor; }
  // Radians.
  double obliquingAngle() const { return m_obliquing; }
  void setObliquingAngle(double angle) { m_obliquing = angle; }
  bool isBackward() const { return m_backward; }
  void setBackward(bool backward) { m_backward = backward; }
  bool isUpsideDown() const { return m_upsideDown; }
  void setUpsideDown(bool upsideDown) { m_upsideDown = upsideDown; }
  bool isVertical() const { return m_vertical; }
  void setVertical(bool vertical) { m_vertical = vertical; }
  // The spacing factor between characters (1: the font's own).
  double trackingPercent() const { return m_tracking; }
  void setTrackingPercent(double tracking) { m_tracking = tracking; }
  bool isUnderlined() const { return m_underlined; }
  void setUnderlined(bool underlined) { m_underlined = underlined; }
  bool isOverlined() const { return m_overlined; }
  void setOverlined(bool overlined) { m_overlined = overlined; }

  // Names, valid while the style lives and the name is unchanged; a null name stores an empty one.
  const ACHAR* fileName() const { return m_fileName.c_str(); }
  void setFileName(const ACHAR* name);
  const ACHAR* bigFontFileName() const { return m_bigFont.c_str(); }
  void setBigFontFileName(const ACHAR* name);
  const ACHAR* styleName() const { return m_styleName.c_str(); }
  [[nodiscard]] Acad::ErrorStatus setStyleName(const ACHAR* name);

  // The width (x) and height (y) of the text: its first length characters (-1: all) measured by the
  // shared text metric, format codes stripped unless raw. Without pen-ups, trailing spaces do not
  // count. The width is multiplied by the tracking factor and grows by the text size times the
  // obliquing angle's tangent (magnitude); the underline and the overline each add a fifth of the text
  // size to the height. A vertical text is a column: the text size times the width factor wide, the
  // character count times the text size times the tracking factor high. A null or empty text measures
  // (0, 0). The drawing context is not used. Each call journals the style's values to "host.textstyle":
  // `extents <style name> size= xscale= oblique= tracking= vertical= underline= overline= backward=
  // upsideDown= file= bigfont= font=` (numbers as %.6g, flags 0 or 1).
  AcGePoint2d extents(const ACHAR* text, bool penups, int length, bool raw, AcGiWorldDraw* context = nullptr) const;

 private:
  std::u16string m_styleName, m_fileName, m_bigFont, m_typeface;
  bool m_bold = false, m_italic = false;
  int m_charset = 0, m_pitchAndFamily = 0;
  double m_size = 0.0, m_xScale = 1.0, m_obliquing = 0.0, m_tracking = 1.0;
  bool m_backward = false, m_upsideDown = false, m_vertical = false, m_underlined = false,
       m_overlined = false;
};

// Fills the style from a text-style record: name, file names, font, fixed height, width factor,
// obliquing angle and flags. The record's open status (eNotThatKindOfClass for another kind of
// object); the style is unchanged on failure.
KVS_HOST_API Acad::ErrorStatus fromAcDbTextStyle(AcGiTextStyle& style, const AcDbObjectId& styleId);
