// The module-wide text-style cache.
#include "Styles/CKvTextStyleCache.h"

#include "EntCvt/CEntCvt.h"
#include "EntCvt/EntCvtStyleNames.h"

#include <KvTyp/KvTyp.h>

#include <cmath>
#include <string>

CKvTextStyleCache* gpKvTextStyleCache = nullptr;

namespace {

constexpr double kTolerance = 0.0001;

HRESULT LookUp(AcDbObjectId& id, const WCHAR* name, AcDbDatabase* database) {
  return CEntCvt::GetTextStyleId(id, name, database, false);
}

// The record of the name; a missing one made through the style manager when asked; else the standard,
// then the current text style.
AcDbObjectId FindStyle(const WCHAR* name, AcDbDatabase* database, bool create) {
  AcDbObjectId id;
  const HRESULT hr = LookUp(id, name, database);
  if (hr == E_HANDLE && create && gpKvStyleManager) {
    gpKvStyleManager->CreateTextStyle(name, nullptr);
    LookUp(id, name, database);
  }
  if (!id.isNull() || !gpKvStyleManager) return id;
  const KvsStringW standard = gpKvStyleManager->CurrentTextStyle(true);
  LookUp(id, standard, database);
  if (!id.isNull()) return id;
  const KvsStringW current = gpKvStyleManager->CurrentTextStyle(false);
  LookUp(id, current, database);
  return id;
}

}  // namespace

AcGiTextStyle& CKvTextStyleCache::LoadTextStyle(const WCHAR* name, AcDbDatabase* database, bool create) {
  const std::u16string wanted = name ? name : u"";
  const std::int32_t stamp = kvs::gate::GenerationValue();
  if (m_stamp == stamp && m_pDb == database && wanted == m_style.styleName()) return m_style;
  m_stamp = stamp;
  m_pDb = database;
  const AcDbObjectId id = FindStyle(wanted.c_str(), database, create);
  m_style = AcGiTextStyle();
  if (!id.isNull()) fromAcDbTextStyle(m_style, id);
  const ACHAR* typeface = nullptr;
  bool bold = false, italic = false;
  int charset = 0, pitchAndFamily = 0;
  if (m_style.font(typeface, bold, italic, charset, pitchAndFamily) == Acad::eOk && typeface && *typeface) {
    const std::u16string face = typeface;
    (void)m_style.setFont(face.c_str(), bold, italic, 1, pitchAndFamily);  // the style's own font
  }
  m_style.loadStyleRec(database);
  m_height = m_style.textSize();
  m_obliquing = m_style.obliquingAngle();
  m_width = m_style.xScale();
  return m_style;
}

AcGiTextStyle& CKvTextStyleCache::GetStyledTextStyle(const WCHAR* name, AcDbDatabase* database, double height,
                                                     double obliquing, double width) {
  LoadTextStyle(name, database, false);
  const double size = height == 0.0 ? m_height : height;
  const double angle = obliquing == kNotSetAngle ? m_obliquing : obliquing;
  const double factor = width <= 0.0 ? m_width : width;
  if (std::fabs(m_style.textSize() - size) > kTolerance) m_style.setTextSize(size);
  if (std::fabs(m_style.xScale() - factor) > kTolerance) m_style.setXScale(factor);
  if (std::fabs(m_style.obliquingAngle() - angle) > kTolerance) m_style.setObliquingAngle(angle);
  m_style.loadStyleRec(database);
  return m_style;
}
