// The canned answers of the stand-in style managers (KvTyp's recording manager, KvxCtl's base).
#pragma once

#include <KvTyp/KvTyp.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace kvs::testing::kvtyp {

// Text style names, the current scales and the standard linetype table. Defaults: standard text style
// "KvText", current text style "Standard", both scales 1.0; standard linetypes 3 "KV_DASHED",
// 4 "KV_DASHDOT", 5 "KV_DOTTED"; every code's colour 0xFE000000 (by layer) and lineweight -1 (by
// layer) until set; a scale name set with setScale, else "a/b" with a and b positive numbers gives
// a/b, anything else E_FAIL.
class KVS_KVTYP_API StyleAnswers {
 public:
  StyleAnswers() { reset(); }

  KvsStringW TextStyle(bool standard) const;
  double CurrentScale(bool drawing) const { return m_scales[drawing ? 1 : 0]; }
  void SetCurrentScale(double scale, bool drawing) { m_scales[drawing ? 1 : 0] = scale; }
  // S_OK with the name; S_FALSE and an empty name for a code that is not a standard linetype.
  HRESULT StandardLinetypeName(std::int32_t code, KvsStringW& name) const;
  // The code of a standard name compared ignoring case; 0 for any other name or null.
  std::int32_t StandardLinetypeIndex(const WCHAR* name) const;
  DWORD LineTypeColor(std::int32_t code) const;
  std::int32_t LineTypeWeight(std::int32_t code) const;
  HRESULT ScaleByName(const WCHAR* name, double& scale) const;

  void setTextStyles(std::u16string standard, std::u16string current);
  // Adds or replaces a standard linetype (an empty name removes it).
  void setStandardLinetype(std::int32_t code, std::u16string name);
  void setLineTypeColor(std::int32_t code, DWORD color) { m_colors[code] = color; }
  void setLineTypeWeight(std::int32_t code, std::int32_t weight) { m_weights[code] = weight; }
  void setScale(std::u16string name, double scale) { m_scaleNames[std::move(name)] = scale; }
  // The standard linetypes by code.
  const std::map<std::int32_t, std::u16string>& linetypes() const { return m_linetypes; }
  void reset();

 private:
  std::u16string m_standardTextStyle, m_currentTextStyle;
  double m_scales[2] = {1.0, 1.0};  // [sheet, drawing]
  std::map<std::int32_t, std::u16string> m_linetypes;
  std::map<std::int32_t, DWORD> m_colors;
  std::map<std::int32_t, std::int32_t> m_weights;
  std::map<std::u16string, double> m_scaleNames;
};

}  // namespace kvs::testing::kvtyp
