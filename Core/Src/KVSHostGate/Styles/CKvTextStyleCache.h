// The module-wide text-style cache: one host text style kept ready for measuring text.
#pragma once

#include <Windows/Types.h>

#include <Host/AcDb.h>
#include <Host/AcGiTextStyle.h>

#include <cstdint>

class CKvTextStyleCache {
 public:
  // The obliquing angle that means "not set".
  static constexpr double kNotSetAngle = -10.0;

  // The host style of a name in a database, kept while the object manager's stamp, the database and the
  // exact name stay. A missing style is made first when create is set; otherwise the standard, then the
  // current text style stands in.
  AcGiTextStyle& LoadTextStyle(const WCHAR* name, AcDbDatabase* database, bool create);
  // The host style loaded without creation, then given the height (0: the style's), obliquing angle
  // (-10.0: the style's) and width factor (0: the style's).
  AcGiTextStyle& GetStyledTextStyle(const WCHAR* name, AcDbDatabase* database, double height, double obliquing,
                                    double width);

  // The record's values as last loaded.
  double height() const { return m_height; }
  double obliquing() const { return m_obliquing; }
  double width() const { return m_width; }

 private:
  double m_height = 0.0;
  double m_obliquing = 0.0;
  double m_width = 1.0;
  std::int32_t m_stamp = -1;
  AcDbDatabase* m_pDb = nullptr;
  AcGiTextStyle m_style;
};

// The module's cache; null until the module makes it (tests make their own).
extern CKvTextStyleCache* gpKvTextStyleCache;
