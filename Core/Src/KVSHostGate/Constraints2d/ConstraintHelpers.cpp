// Small helpers of the 2D constraints code.
#include "Constraints2d/ConstraintHelpers.h"

#include "GateUtils/RealToInt.h"
#include "Managers/IdLinkMap.h"

#include <Host/AcDbDimensions.h>
#include <KvsDebug.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr double kTwoPow63 = 9223372036854775808.0;

// True when the double converts to a 64-bit integer without saturating.
bool InInt64Range(double value) {
  return value > -kTwoPow63 && value < kTwoPow63;
}

// printf into a string of whatever length the text needs.
template <class... Args>
std::string FormatNarrow(const char* format, Args... args) {
  const int length = std::snprintf(nullptr, 0, format, args...);
  if (length <= 0) return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, args...);
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// The dimension's decimals (DIMADEC for the angular kinds); -1 when no dimension is held.
int Precision(const OpenedObjPtr<AcDbDimension>& pDim) {
  if (!pDim) return -1;
  if (AcDb2LineAngularDimension::cast(pDim.get()) || AcDb3PointAngularDimension::cast(pDim.get()))
    return pDim->dimadec();
  return pDim->dimdec();
}

// Rounds half away from zero to the decimals. A scaled value beyond the 64-bit range is an integer in
// floating point already and stays; NaN goes through the saturating conversion (0).
double RoundToPrecision(double value, int precision) {
  const double scale = std::pow(10.0, precision);
  const double scaled = value * scale;
  const double shifted = scaled >= 0.0 ? scaled + 0.5 : scaled - 0.5;
  if (!std::isnan(shifted) && !InInt64Range(shifted)) return value;
  return static_cast<double>(KvRealToInt64(shifted)) / scale;
}

// An integral value as "%lld"; others, and values beyond the 64-bit range (infinities, NaN), with their
// decimals ("%f" without a precision).
std::string FormatValue(double value, int precision) {
  if (InInt64Range(value)) {
    const std::int64_t integral = KvRealToInt64(value);
    if (std::fabs(value - static_cast<double>(integral)) < 1e-8)
      return FormatNarrow("%lld", static_cast<long long>(integral));
  }
  if (precision < 0) return FormatNarrow("%f", value);
  return FormatNarrow("%.*f", precision, value);
}

}  // namespace

KvsStringW dimValueText(const AcDbObjectId& dimId, double value) {
  OpenedObjPtr<AcDbDimension> pDim;
  // The first holder closes an object that is no dimension, which the typed holder refuses.
  KVS_GUARDED_OPEN_AS(pDim, "pDim = openObject(dimId)", {
    OpenedObjPtr<AcDbObject> pObj = openObject(dimId);
    pDim = pObj;
  });
  const int precision = Precision(pDim);
  if (precision >= 0) value = RoundToPrecision(value, precision);
  const std::string narrow = FormatValue(value, precision);
  KvsStringW text;
  for (char ch : narrow) text += static_cast<WCHAR>(ch);
  if (text.Find(u'.') >= 0) {
    trimTrailingChar(text, u'0');
    trimTrailingChar(text, u'.');
  }
  return text;
}

void trimTrailingChar(KvsStringW& text, WCHAR character) {
  int length = text.GetLength();
  while (length > 0 && text.GetAt(length - 1) == character) --length;
  if (length != text.GetLength()) text = text.Left(length);
}

void openEntityOfComplexId(OpenedObjPtr<AcDbEntity>& pEnt, const kvsComplexWorkID& complexId) {
  const AcDbObjectId odid = gIdsManager.getIdByKvsId(complexId.getTargetId());
  // The first holder closes an object that is no entity, which the host's cast leaves out.
  KVS_GUARDED_OPEN_AS(pEnt, "pEnt = AcDbEntity::cast(openObject(odid))", {
    OpenedObjPtr<AcDbObject> pObj = openObject(odid);
    pEnt = AcDbEntity::cast(pObj.get());
  });
}

void openEntityOfComplexIdWithTransform(OpenedObjPtr<AcDbEntity>& pEnt, const kvsComplexWorkID& complexId,
                                        KvGeMatrix3d& transform) {
  openEntityOfComplexId(pEnt, complexId);
  transform = complexId.getOverallTfm();
}

void openEntityOfComplexIdAndTransform(OpenedObjPtr<AcDbEntity>& pEnt, const kvsComplexWorkID& complexId,
                                       KvGeMatrix3d& transform) {
  openEntityOfComplexIdWithTransform(pEnt, complexId, transform);
}

HRESULT evalVariantToDouble(const AcDbEvalVariant& variant, double& value) {
  constexpr Acad::ErrorStatus eOk = Acad::eOk;
  double number = 0.0;
  const Acad::ErrorStatus es = variant.getValue(number);
  RETERRIF(es != eOk, E_FAIL);
  value = number;
  return S_OK;
}

bool isNumericEvalType(int type) {
  return (type >= 1 && type <= 4) || type == 13;
}

bool reportNotImplementedStep() {
  ReportWarning(KVS_NO_CODE, u"not implemented", __FILE__, __LINE__);
  return false;
}

HRESULT evaluateConstraintGroup(std::int32_t /*flag*/, const kvsWorkID& /*documentId*/,
                                const kvsWorkID& /*sketchId*/) {
  return S_FALSE;
}
