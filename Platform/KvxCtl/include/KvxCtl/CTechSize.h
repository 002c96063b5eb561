// A size with its limits: the nominal value, the upper and lower limit deviations (ES, EI), the grade
// (quality) and the tolerance field, as a dimension keeps them.
#pragma once

#include <Windows/Types.h>

#include <cstdint>

// Values the record does not know are kNoValue. The field keeps at most two characters ("H", "js").
class CTechSize {
 public:
  static constexpr double kNoValue = -1e100;

  double Value() const { return m_value; }
  double UpperDeviation() const { return m_es; }
  double LowerDeviation() const { return m_ei; }
  std::int32_t Quality() const { return m_quality; }
  // The field's characters (an empty text when none was set).
  const WCHAR* Field() const { return m_field; }

  void SetValue(double value) { m_value = value; }
  void SetDeviations(double es, double ei) {
    m_es = es;
    m_ei = ei;
  }
  void SetQuality(std::int32_t quality) { m_quality = quality; }
  // Keeps the first two characters of the field; null clears it.
  void SetField(const WCHAR* field) {
    m_field[0] = m_field[1] = m_field[2] = 0;
    for (int i = 0; field && i < 2 && field[i]; ++i) m_field[i] = field[i];
  }

 private:
  double m_value = kNoValue;
  double m_es = kNoValue;  // upper limit deviation
  double m_ei = kNoValue;  // lower limit deviation
  std::int32_t m_quality = 0;
  WCHAR m_field[3] = {0, 0, 0};
};
