// The measured value of a host dimension and its text.
#include "Dimensions/DimensionMeasurement.h"

#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <Host/AcDbDimensions.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <numbers>
#include <string>

namespace {

bool IsKind(const AcDbDimension* dimension, AcRxClass* kind) { return kind && dimension->isKindOf(kind); }

// Three-point and two-line angular dimensions (and so the module's arc-length dimension).
bool IsAngular(const AcDbDimension* dimension) {
  return IsKind(dimension, AcDb3PointAngularDimension::desc()) || IsKind(dimension, AcDb2LineAngularDimension::desc());
}

// A value rounded to an integer, saturated to the integer range; 0 for a value that is not a number.
int RoundedInt(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(rounded);
}

// The value with the decimals (above 0), rounded half away from zero at the last one, as the integer
// form rounds; "%.*f" rounds an exact binary tie to even (1.25 at one decimal gives "1.2"). The digits
// are taken exactly far enough past the last one kept (2 x decimals + 25) that a value near a tie
// cannot pass for one. The point is '.'; empty for a value that is not finite or too many decimals.
std::string FixedHalfAwayFromZero(double value, int decimals) {
  if (!std::isfinite(value) || decimals > 20) return {};
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2 * decimals + 25);
  if (error != std::errc()) return {};
  std::string text(buffer, end);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return {};
  const bool up = text[point + decimals + 1] >= '5';
  text.resize(point + decimals + 1);
  if (!up) return text;
  std::size_t i = text.size();
  while (i-- > 0) {
    if (text[i] == '.') continue;
    if (text[i] == '-') break;
    if (text[i] != '9') {
      ++text[i];
      return text;
    }
    text[i] = '0';
  }
  // Every digit carried over: one more in front (after the sign).
  text.insert(text[0] == '-' ? 1 : 0, 1, '1');
  return text;
}

// Drops trailing zeros after the decimal point, then the point itself when nothing follows it.
void DropTrailingZeros(KvsStringW& text, WCHAR point) {
  const int dot = text.Find(point);
  if (dot < 0) return;
  int length = text.GetLength();
  while (length > dot + 1 && text.GetAt(length - 1) == u'0') --length;
  if (length == dot + 1) --length;
  text = text.Left(length);
}

}  // namespace

double KvGetDimMeasurement(const AcDbDimension* pDim) {
  if (!pDim) return 0.0;
  // The module's dimensions: the arc length, and the offset dimension's factor times its length. The
  // jogged radius measures as its radial parent, the radius from its centre to its chord point.
  if (IsKind(pDim, KvArcDimension::desc())) {
    double length = 0.0;
    return static_cast<const KvArcDimension*>(pDim)->getArcLength(length) == Acad::eOk ? length : 0.0;
  }
  if (IsKind(pDim, KvOffsetDimension::desc())) {
    const auto* offset = static_cast<const KvOffsetDimension*>(pDim);
    return offset->factor() * offset->measuredLength();
  }
  double value = 0.0;
  if (pDim->measurement(value) != Acad::eOk) return 0.0;
  if (IsAngular(pDim)) value *= 180.0 / std::numbers::pi;
  return value;
}

bool IsUsableDecimalSeparator(WCHAR separator) {
  return separator && !(separator >= u'0' && separator <= u'9') && separator != u'+' && separator != u'-' &&
         separator != u'e' && separator != u'E';
}

void KvGetDimMeasurementText(KvsStringW& sText, const AcDbDimension* pDim, double& dValue) {
  sText.Empty();
  dValue = KvGetDimMeasurement(pDim);
  if (!pDim) return;
  if (IsKind(pDim, KvOffsetDimension::desc()) && dValue < 0.0) {
    dValue = 0.0;
    return;
  }

  const bool angular = IsAngular(pDim);
  // A negative DIMADEC stands for DIMDEC.
  const int decimals = angular && pDim->dimadec() >= 0 ? pDim->dimadec() : pDim->dimdec();
  const int zeros = angular ? pDim->dimazin() : pDim->dimzin();
  const int trailingBit = angular ? 0x2 : 0x8;
  const int leadingBit = angular ? 0x1 : 0x4;
  const WCHAR point = LocaleDecimalPoint();

  if (decimals > 0) {
    const std::string rounded = FixedHalfAwayFromZero(dValue, decimals);
    if (rounded.empty()) {
      sText.Format(u"%.*f", decimals, dValue);
    } else {
      sText = KvsStringW(std::u16string(rounded.begin(), rounded.end()).c_str());
      const WCHAR from[2] = {u'.', 0}, to[2] = {point, 0};
      if (point != u'.') sText.Replace(from, to);
    }
    if (zeros & trailingBit) DropTrailingZeros(sText, point);
  } else {
    sText.Format(u"%d", RoundedInt(dValue));
  }

  if (sText.GetAt(0) == point && !(zeros & leadingBit)) {
    sText = KvsStringW(u"0") + sText;
  } else if (sText.GetAt(0) == u'0' && sText.GetAt(1) == point && (zeros & leadingBit)) {
    // Only a zero before the point: a value of 0 keeps its "0".
    sText = sText.Mid(1);
  }

  // A separator that would read as part of a number keeps the point.
  const WCHAR separator = pDim->dimdsep();
  if (IsUsableDecimalSeparator(separator) && separator != point) {
    const WCHAR from[2] = {point, 0}, to[2] = {separator, 0};
    sText.Replace(from, to);
  }
}
