// The measured value of a host dimension and its text.
#include "Dimensions/DimensionMeasurement.h"

#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/KvArcDimension.h"
#include "Dimensions/KvHugeRadius.h"
#include "Dimensions/KvOffsetDimension.h"

#include <Host/AcDbDimensions.h>

#include <climits>
#include <cmath>
#include <numbers>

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
  double value = 0.0;
  if (pDim->measurement(value) != Acad::eOk) return 0.0;
  if (IsAngular(pDim) && !IsKind(pDim, KvArcDimension::desc())) value *= 180.0 / std::numbers::pi;
  return value;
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
  const int decimals = angular ? pDim->dimadec() : pDim->dimdec();
  const int zeros = angular ? pDim->dimazin() : pDim->dimzin();
  const int trailingBit = angular ? 0x2 : 0x8;
  const int leadingBit = angular ? 0x1 : 0x4;
  const WCHAR point = LocaleDecimalPoint();

  if (decimals > 0) {
    sText.Format(u"%.*f", decimals, dValue);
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

  const WCHAR separator = pDim->dimdsep();
  if (separator && separator != point) {
    const WCHAR from[2] = {point, 0}, to[2] = {separator, 0};
    sText.Replace(from, to);
  }
}
