// Format 1 of dimension texts: the rules of the oldest texts, kept so that they keep their look.
#include "Dimensions/KvBuildDimText.h"

#include "Dimensions/DimensionMeasurement.h"
#include "Dimensions/KvConvertFormattedText.h"
#include "Dimensions/KvDimSymbols.h"
#include "Dimensions/KvDimTextRules.h"

#include <string>

namespace {

using Text = std::u16string;

// The decimal separator of the texts: DIMDSEP, or the full stop when it is none (0) or would read as
// part of a number (a digit, a sign, an exponent letter).
WCHAR TextSeparator(const KvDimensionData& data) {
  const auto separator = static_cast<WCHAR>(data.dimdsep);
  return IsUsableDecimalSeparator(separator) ? separator : u'.';
}

Text WithSeparator(const KvsStringW& text, WCHAR separator) {
  Text out = KvDimTextOwn(text);
  for (char16_t& ch : out)
    if (ch == u'.') ch = separator;
  return out;
}

// Pads the deviations with zeros over the positions after the lower deviation's separator while the
// character there is "0" in either. The walk stops once both texts have ended (it would otherwise
// append zeros to both for ever).
void PadDeviations(Text& upper, Text& lower, char16_t separator) {
  const std::size_t upperSeparator = upper.rfind(separator);
  const std::size_t start = lower.rfind(separator);
  if (upperSeparator == Text::npos || start == Text::npos) return;
  for (std::size_t i = start + 1;; ++i) {
    if (i >= upper.size() && i >= lower.size()) return;
    if (i >= upper.size()) upper += u'0';
    if (i >= lower.size()) lower += u'0';
    if (upper[i] != u'0' && lower[i] != u'0') return;
  }
}

bool Symmetric(const Text& upper, const Text& lower) {
  if (upper.size() < 2 || lower.size() < 2) return false;
  const bool signs = (upper[0] == u'+' && lower[0] == u'-') || (upper[0] == u'-' && lower[0] == u'+');
  return signs && upper.substr(1) == lower.substr(1);
}

Text Limits(const KvDimensionData& data, Text upper, Text lower) {
  const std::int32_t mode = data.toleranceMode;
  if (mode != 0 && mode != 1 && mode != 3) return Text();
  if (upper == u"0") upper.clear();
  if (lower == u"0") lower.clear();
  if (upper.empty() && lower.empty()) return Text();
  PadDeviations(upper, lower, TextSeparator(data));
  const bool mode0 = mode == 0;
  if (Symmetric(upper, lower)) {
    const Text content = u"%%p" + upper.substr(1);
    return mode0 ? u"\\H1.33x;(\\H.75x;" + content + u"\\H1.33x;)\\H.75x;" : content;
  }
  const Text bar = mode == 3 ? u"/" : u"^";
  if (upper.empty())
    return u"\\H.75x;\\S" + bar + (mode0 ? u"(" + lower + u")" : lower) + u";\\H1.33x;" +
           (mode0 ? u"\\H1.67x; \\H.60x;" : u"");
  if (lower.empty()) return u"\\H.75x;\\S" + (mode0 ? u" (" + upper + u")" : upper) + bar + u";\\H1.33x;";
  const Text stack = u"\\H.75x;\\S" + upper + bar + lower + u";\\H1.33x;";
  return mode0 ? u"\\H1.33x;(\\H.75x;" + stack + u"\\H1.33x;)\\H.75x;" : stack;
}

Text Value(AcDbDimension* pDim, const KvDimensionData& data, const Text& value) {
  if (data.valueText == u"<>") {
    KvsStringW measured;
    double dValue = 0.0;
    KvGetDimMeasurementText(measured, pDim, dValue);
    return KvDimTextOwn(measured);
  }
  const Text symbol = KvDimTextOwn(KvsStringW(KvDimSymbol(data.symbol)));
  if (!data.hasDataFlag(KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT)) return symbol + value;
  const bool diametric = data.kind == KVS_DIMKIND_DIAMETRIC;
  const bool radial = data.kind == KVS_DIMKIND_RADIAL;
  if (!diametric && !radial) return symbol + u"<>";
  if ((diametric && data.symbol == 2) || (radial && data.symbol == 1)) return u"<>";
  return symbol + value;
}

void Build(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data, bool spaced) {
  if (KvDimTextOwn(data.valueText).rfind(u"{\\rtf", 0) == 0) {
    KvFormattedTextHolder holder;
    KvConvertFormattedText(sText, data.valueText, holder);
    return;
  }
  const WCHAR separator = TextSeparator(data);
  Text text;
  switch (data.frameKind) {
    case 1:
      text += u"\\H1.5x;[\\H.67x;";
      break;
    case 2:
      text += u"\\H1.5x;(\\H.67x;";
      break;
    case 3:
      text += u"\\H2.5x;\\W0.5;<\\W1;\\H.4x;";
      break;
    default:
      break;
  }
  text += u"\\A1;";
  if (!data.prefixText.IsEmpty()) text += KvDimTextOwn(data.prefixText) + u" ";
  text += Value(pDim, data, WithSeparator(data.valueText, separator));
  text += KvDimTextOwn(data.suffixText);
  Text fit = spaced ? u" " : u"";
  if (data.toleranceMode == 0 || data.toleranceMode == 4) fit += WithSeparator(data.fitText, separator);
  text += fit;
  text += Limits(data, WithSeparator(data.upperDeviation, separator),
                 WithSeparator(data.lowerDeviation, separator));
  switch (data.frameKind) {
    case 1:
      text += u"\\H1.5x;]\\H.67x;";
      break;
    case 2:
      text += u"\\H1.5x;)\\H.67x;";
      break;
    case 3:
      text += u"\\H2.5x;\\W0.5;>\\W1;\\H.4x;";
      break;
    default:
      text += u" ";
      break;
  }
  if (!data.noteText.IsEmpty()) text += u"\\S" + KvDimTextOwn(data.noteText) + u"^;";
  sText = text.c_str();
}

}  // namespace

void KvBuildDimTextV1(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data) {
  Build(sText, pDim, data, false);
}

void KvBuildDimTextV1Spaced(KvsStringW& sText, AcDbDimension* pDim, KvDimensionData& data) {
  Build(sText, pDim, data, true);
}
