// The dimension text exchanged between a host dimension and the platform dimension's record, and the
// parses of the value and fit texts.
#include "KvDbDimensionExchange.h"

#include "Dimensions/DimensionHelpers.h"
#include "Dimensions/DimensionMeasurement.h"
#include "Dimensions/KvBuildDimText.h"

#include <KvsDebug.h>
#include <KvxCtl/KvxCtlText.h>

#include <Host/AcDbDimensions.h>
#include <Host/AcDbXdata.h>

#include <charconv>
#include <limits>
#include <string>

namespace {

// The host's user text, "" for a dimension that has none.
KvsStringW HostText(const AcDbDimension* pDim) {
  ACHAR* raw = pDim->dimensionText();
  KvsStringW text(raw);
  acutDelString(raw);
  return text;
}

// The host texts that stand for the measurement alone.
bool IsMeasurementOnly(const KvsStringW& text) {
  return text == u"<>" || text == u"\\A1;<> " || text == u"\\A1;<>  ";
}

bool IsBlank(WCHAR ch) { return ch == u' ' || ch == u'\t'; }
bool IsDigit(WCHAR ch) { return ch >= u'0' && ch <= u'9'; }

// The user's edit of a host text taken into the record: only the value remains.
void TakeEditedText(KvDimensionData& data, const KvsStringW& hostText) {
  KvsStringW text = IsMeasurementOnly(hostText) ? KvsStringW() : hostText;
  data.prefixText.Empty();
  data.suffixText.Empty();
  data.fitText.Empty();
  data.noteText.Empty();
  data.upperDeviation.Empty();
  data.lowerDeviation.Empty();
  data.markerText.Empty();
  data.techSize.SetDeviations(CTechSize::kNoValue, CTechSize::kNoValue);
  data.frameKind = 0;
  data.symbol = 0;
  // A lone height code the host puts before a plain value is not part of it; a stack keeps it.
  if (!text.IsEmpty() && text.Left(4) == u"\\A1;" && text.Find(u"\\S") < 0) text = text.Mid(4);
  if (text.IsEmpty())
    data.dataFlags |= KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT;
  else
    data.dataFlags &= ~KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT;
  data.valueText = text;
}

// The span of a value text after its leading blanks: digits with at most one separator (one of
// points), then an optional exponent with its sign. Answers where the span ends and the separator met
// (0 for none); a text without a digit before its exponent has no span.
struct ValueSpan {
  int begin = 0;
  int end = 0;
  WCHAR separator = 0;
  bool digits = false;
};

ValueSpan ScanValue(const KvsStringW& text, WCHAR point1, WCHAR point2) {
  ValueSpan span;
  int i = 0;
  while (IsBlank(text.GetAt(i))) ++i;
  span.begin = i;
  for (;; ++i) {
    const WCHAR ch = text.GetAt(i);
    if (IsDigit(ch)) {
      span.digits = true;
      continue;
    }
    if (!span.separator && ch && (ch == point1 || ch == point2)) {
      span.separator = ch;
      continue;
    }
    break;
  }
  span.end = i;
  const WCHAR e = text.GetAt(i);
  if (span.digits && (e == u'e' || e == u'E')) {
    int j = i + 1;
    if (text.GetAt(j) == u'+' || text.GetAt(j) == u'-') ++j;
    if (IsDigit(text.GetAt(j))) {
      while (IsDigit(text.GetAt(j))) ++j;
      span.end = j;
    }
  }
  return span;
}

// The real at the start of the text (after blanks) with point as its decimal point, read as far as it
// goes; 0 when nothing reads.
double ReadReal(const KvsStringW& text, WCHAR point) {
  const ValueSpan span = ScanValue(text, point, point);
  if (!span.digits) return 0.0;
  std::string plain;
  for (int i = span.begin; i < span.end; ++i) {
    const WCHAR ch = text.GetAt(i);
    plain += ch == point ? '.' : static_cast<char>(ch);
  }
  double value = 0.0;
  const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error == std::errc::result_out_of_range) return plain.find('-') != std::string::npos ? 0.0 : std::numeric_limits<double>::max();
  return error == std::errc() ? value : 0.0;
}

}  // namespace

namespace kvdim {

void ReadDimensionText(const AcDbDimension* pDim, const ExchangeParty& party) {
  if (!pDim || !party.data) return;
  KvDimensionData& data = *party.data;
  // The builders only read the dimension (its measurement and text style).
  auto* dim = const_cast<AcDbDimension*>(pDim);
  const KvsStringW hostText = HostText(pDim);

  KvsStringW built;
  if (data.textFormat > 4) {
    built = data.lastHostText;
  } else {
    KvBuildDimText(built, dim, data);
    if (data.textFormat == 1 && hostText != built) {
      KvsStringW spaced;
      KvBuildDimTextV1Spaced(spaced, dim, data);
      if (spaced == hostText) built = spaced;
    }
  }
  data.textFormat = 5;
  data.lastHostText = hostText;
  if (hostText != built) TakeEditedText(data, hostText);
}

HRESULT WriteDimensionText(AcDbDimension* pDim, const ExchangeParty& party) {
  RETERRIF(!pDim || !party.data, E_INVALIDARG);
  KvDimensionData& data = *party.data;
  if (data.hasDataFlag(KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT)) {
    data.measuredValue = KvGetDimMeasurement(pDim);
    data.techSize.SetValue(data.measuredValue);
  }

  KvsStringW text;
  KvBuildDimText(text, pDim, data);
  const KvsStringW hostText = HostText(pDim);
  if (data.hasDataFlag(KVS_DIMDATA_COMPARE_TEXT_RULES)) {
    // A host text the old rules did not build was edited in the host; the new text replaces it.
    const KvsStringW present = IsMeasurementOnly(hostText) ? KvsStringW() : hostText;
    KvsStringW reference;
    KvBuildDimTextReference(reference, pDim, data);
    if (reference == u"<>") reference.Empty();
    if (present != reference && party.sink) KvDimensionIntegrityCheckWarning(party.sink->getWorkID(), present, text);
  }
  if (hostText != text) {
    const bool taken = party.Took(pDim->setDimensionText(text),
                                  [pDim, hostText] { (void)pDim->setDimensionText(hostText); });
    RETERRIF(!taken, KVS_E_DIM_VALUE_REFUSED);
  }
  data.lastHostText = text;
  data.dataFlags &= ~KVS_DIMDATA_COMPARE_TEXT_RULES;
  return S_OK;
}

bool ParseDimensionValue(const KvsStringW& text, wchar_t dimdsep, double& value) {
  value = 0.0;
  // A separator that would read as part of the number (a digit, a sign, an exponent letter) counts as
  // none: the full stop stands in for it ("152" with '5' is 152, not 1.2).
  const WCHAR dsep =
      IsUsableDecimalSeparator(static_cast<WCHAR>(dimdsep)) ? static_cast<WCHAR>(dimdsep) : u'.';
  const WCHAR localePoint = LocaleDecimalPoint();
  const ValueSpan span = ScanValue(text, dsep, localePoint);
  if (span.end != text.GetLength()) return false;
  if (!span.digits) return span.begin == span.end;  // blanks alone count as an empty text
  // The separator the text holds is its decimal point, whichever of the two it is.
  value = ReadReal(text, span.separator ? span.separator : dsep);
  // A text that reads 0 with the locale's point is read again with a comma as the point, only when it
  // holds one: an underflow to 0 would otherwise read as its digits before the point ("1.5e-400" as 1).
  if (value == 0.0 && dsep == localePoint && text.Find(u',') >= 0) value = ReadReal(text, u',');
  return true;
}

bool ParseFitText(const KvsStringW& text, KvsStringW& field, std::int32_t& grade) {
  field.Empty();
  grade = 0;
  if (text.IsEmpty()) return false;
  const int fieldLength = text.GetLength() >= 2 && text.GetAt(1) >= u':' ? 2 : 1;
  field = text.Left(fieldLength);
  grade = text.Mid(fieldLength).ToInt();
  return true;
}

}  // namespace kvdim
