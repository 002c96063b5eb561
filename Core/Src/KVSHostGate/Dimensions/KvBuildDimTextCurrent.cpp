// The current rules of dimension texts (formats 4 and 5), with the departures of formats 2 and 3 and
// of the reference text.
#include "Dimensions/KvDimTextRules.h"

#include "Dimensions/KvConvertFormattedText.h"
#include "Dimensions/KvDimSymbols.h"

#include <Host/AcDbDimensions.h>
#include <Host/AcDbText.h>
#include <KvTyp/KvTyp.h>
#include <KvxCtl/KvxMText.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

namespace {

using Text = std::u16string;

// The drafting standard asked of the style manager when it has none set: "any other standard".
constexpr std::int32_t kDefaultStandard = 0x8000;
// The spacer's height ratio when the scratch text cannot be measured.
constexpr double kDefaultLoweredRatio = 2.33;

bool Has(const Text& text, const char16_t* part) {
  return text.find(part) != Text::npos;
}

// The search resumes behind the inserted text, so a replacement may contain what it replaces, as
// in LoweredRatio; rescanning it would never end. The searched text must not be empty.
void ReplaceAll(Text& text, const Text& from, const Text& to) {
  for (std::size_t at = text.find(from); at != Text::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

Text Upper(const WCHAR* text) {
  KvsStringW upper(text);
  upper.MakeUpper();
  return KvDimTextOwn(upper);
}

// One build: the record, the rules and the conversions' shared text-format object.
class Builder {
 public:
  // Keeps references to the record and the rules, so both must outlive the builder. A temporary
  // rules object passed to KvBuildDimTextByRules lasts long enough, as the builder is gone before
  // that call returns.
  Builder(AcDbDimension* pDim, KvDimensionData& data, const KvDimTextRules& rules)
      : m_dim(pDim), m_data(data), m_rules(rules), m_flags(data.dataFlags | rules.forcedLayout) {
    // The stacks divide by this factor, so zero, negative and non-finite values are replaced by 1.
    m_t = std::isfinite(data.dimtfac) && data.dimtfac > 0.0 ? data.dimtfac : 1.0;
  }

  Text Build();

 private:
  bool Layout(std::uint32_t bit) const { return (m_flags & bit) != 0; }
  bool Plain() const { return Layout(KVS_DIMDATA_PLAIN_HEIGHT_CODES); }
  // All conversions of one build go through the same m_holder, in the order prefix, value, suffix,
  // note.
  Text Convert(const KvsStringW& text) {
    KvsStringW converted;
    KvConvertFormattedText(converted, text, m_holder);
    return KvDimTextOwn(converted);
  }

  Text OpeningBracket() const;
  Text Value();
  Text Symbol() const;
  Text DiameterStep(bool withSign);
  Text Limits(const Text& textSoFar);
  Text StandardStack(const Text& upper, const Text& lower, const Text& bar) const;
  Text OtherStack(const Text& upper, const Text& lower, const Text& bar) const;
  Text Note();
  void Finish(Text& text, const Text& limits);
  double LoweredRatio(const Text& limits) const;

  AcDbDimension* m_dim;
  KvDimensionData& m_data;
  const KvDimTextRules& m_rules;
  std::uint32_t m_flags;
  double m_t = 1.0;  // DIMTFAC
  KvFormattedTextHolder m_holder;
};

// The height codes multiply the height in force, so the plain form follows the bracket with the
// reciprocal, while the other form lets the braces end the change. With DIMTFAC 0.7 and mode 0, c
// is 1.4 and the plain square bracket is \H1.40x;[\H0.71x;. Build also derives the closing bracket
// from this text.
Text Builder::OpeningBracket() const {
  const std::int32_t mode = m_data.toleranceMode;
  const double c = (mode == 2 || mode > 3) ? 1.0 : 2.0 * m_t;
  const Text h = KvDimTextHeight(c);
  const Text back = KvDimTextHeight(1.0 / c);
  switch (m_data.frameKind) {
    case 1:
      return Plain() ? h + u"[" + back : u"{" + h + u"[}";
    case 2:
      return Plain() ? h + u"(" + back : u"{" + h + u"(}";
    case 3:
      return Plain() ? h + u"\\W.5;<\\W1;" + back : u"{" + h + u"\\W.5;<\\W1;}";
    default:
      return Text();
  }
}

// Symbols 1 and 4 stand bare; the others get a group with \Q0; so that the upright setting ends
// with the symbol.
Text Builder::Symbol() const {
  const WCHAR* m = KvDimSymbol(m_data.symbol);
  if (!*m) return Text();
  if (m_data.symbol == 1 || m_data.symbol == 4) return Upper(m);
  return u"{\\Q0;" + Upper(m) + u"}";
}

// Without a prefix the host's placeholder <> is enough; with one, the value is written out,
// preceded by the diameter code %%c on request.
Text Builder::DiameterStep(bool withSign) {
  if (m_data.prefixText.IsEmpty()) return u"<>";
  const Text v = Convert(m_data.valueText.IsEmpty() ? KvsStringW(u"<>") : m_data.valueText);
  return withSign ? u"%%c" + v : v;
}

// When the value does not follow the measurement, the stored text is used with its symbol.
// Otherwise kind, unit and symbol decide between the placeholder <> and a written value.
Text Builder::Value() {
  const KvsStringW v = m_data.valueText.IsEmpty() ? KvsStringW(u"<>") : m_data.valueText;
  if (!m_data.hasDataFlag(KVS_DIMDATA_VALUE_FOLLOWS_MEASUREMENT)) return Symbol() + Convert(v);
  m_data.updateMeasurement();
  const std::int32_t unit = m_data.hasDimFlag(KVS_DIMFLAG_ALT) ? m_data.dimaltu : m_data.dimlunit;
  const std::int32_t kind = m_data.kind;
  const std::int32_t symbol = m_data.symbol;
  const Text m = KvDimTextOwn(KvsStringW(KvDimSymbol(symbol)));
  // For a unit other than 2, these two kinds are settled here without regard to the symbol.
  if (unit != 2 && kind == KVS_DIMKIND_DIAMETRIC) return DiameterStep(false);
  if (unit != 2 && kind == KVS_DIMKIND_RADIAL) return u"<>";
  if (kind == KVS_DIMKIND_DIAMETRIC) {
    if (symbol == 0) return Convert(v);
    if (symbol == 1 || symbol == 4) return m + Convert(v);
    if (symbol == 2) return DiameterStep(true);
    return u"{\\Q0;" + m + u"}" + Convert(v);
  }
  // The unit test above does not cover the huge radius, so that kind reaches these symbol cases
  // with any unit.
  if (kind == KVS_DIMKIND_RADIAL || kind == KVS_DIMKIND_HUGE_RADIUS) {
    if (symbol == 1) {
      if (kind == KVS_DIMKIND_HUGE_RADIUS && !m_data.prefixText.IsEmpty()) return u"R" + Convert(v);
      return u"<>";
    }
    if (symbol == 4) return u"M" + Convert(v);
    if (symbol == 0) return Convert(v);
    return u"{\\Q0;" + m + u"}" + Convert(v);
  }
  // The remaining kinds show the measurement even if the record holds a value text.
  return Symbol() + u"<>";
}

Text Builder::StandardStack(const Text& upper, const Text& lower, const Text& bar) const {
  const bool mode0 = m_data.toleranceMode == 0;
  const double t = m_t;
  // Limits has already returned when both deviations are empty, so at most one side is filled in
  // here.
  const Text u = upper.empty() && m_rules.zeroForEmptyDeviation ? Text(u" 0") : upper;
  const Text l = lower.empty() && m_rules.zeroForEmptyDeviation ? Text(u" 0") : lower;
  const Text stack = u"\\S" + u + bar + l + u";";
  // Has to come before the Plain() test: format 2 forces plain height codes too and would
  // otherwise take that branch.
  if (mode0 && m_rules.format2Mode0Stack) {
    const Text factors = KvDimTextHeight(1.0 / t) + KvDimTextHeight(2.0 * t);
    return factors + u"(" + KvDimTextHeight(t / 2.0) + u" " + stack + factors + u")" +
           KvDimTextHeight(t / 2.0);
  }
  if (Plain()) {
    // Parentheses stand at twice DIMTFAC and the stack at DIMTFAC, each factor undone by its
    // reciprocal so that later text is back at full height. For 0.7 the codes run 1.40, 0.71,
    // 0.70, then after the stack 1.43, 1.40, 0.71.
    if (mode0)
      return KvDimTextHeight(2.0 * t) + u"(" + KvDimTextHeight(0.5 / t) + KvDimTextHeight(t) + u" " + stack +
             KvDimTextHeight(1.0 / t) + KvDimTextHeight(2.0 * t) + u")" + KvDimTextHeight(0.5 / t);
    // For DIMTFAC 0.7 and deviations +0.1 and -0.2 this gives \H0.70x; \S+0.1^-0.2;\H1.43x;.
    return KvDimTextHeight(t) + u" " + stack + KvDimTextHeight(1.0 / t);
  }
  if (mode0)
    return u"{" + KvDimTextHeight(2.0 * t) + u"(}{" + KvDimTextHeight(t) + u" " + stack + u"{" +
           KvDimTextHeight(2.0 * t) + u")}}";
  return u"{" + KvDimTextHeight(t) + u" " + stack + u"}";
}

Text Builder::OtherStack(const Text& upper, const Text& lower, const Text& bar) const {
  const std::int32_t mode = m_data.toleranceMode;
  const bool mode0 = mode == 0;
  const double t = m_t;
  Text out;
  // Mode 3 gets no height change. The test must match the one at the end, which restores the
  // height or closes the brace.
  if (mode != 3) out += Plain() ? KvDimTextHeight(t) : u"{" + KvDimTextHeight(t);
  if (upper.empty()) {
    // An empty upper deviation leaves its side of the stack blank, so -0.2 becomes \S^-0.2; and in
    // mode 0 \S^(-0.2);.
    out += u"\\S" + bar + (mode0 ? u"(" + lower + u")" : lower) + u";";
  } else if (lower.empty()) {
    out += u"\\S" + (mode0 ? u"(" + upper + u")" : upper) + bar + u";";
  } else if (mode0) {
    // These factors apply on top of DIMTFAC and cancel out: 2.5t times 0.4/t is 1, for 0.7 the
    // codes 1.75 and 0.57.
    const Text open = Plain() ? KvDimTextHeight(2.5 * t) + u"(" + KvDimTextHeight(0.4 / t)
                              : u"{" + KvDimTextHeight(2.5 * t) + u"(}";
    const Text close = Plain() ? KvDimTextHeight(2.5 * t) + u")" + KvDimTextHeight(0.4 / t)
                               : u"{" + KvDimTextHeight(2.5 * t) + u")}";
    out += open + u"\\S" + upper + bar + lower + u";" + close;
  } else {
    out += u"\\S" + upper + bar + lower + u";";
  }
  if (mode != 3) out += Plain() ? KvDimTextHeight(1.0 / t) : Text(u"}");
  return out;
}

// Needs the text built so far to tell whether a space already separates it from the deviations.
// The cases are tried in order: no deviations, modes 4 and 5, mode 2, equal deviations, then a
// stack.
Text Builder::Limits(const Text& textSoFar) {
  const Text upper = KvDimTextOwn(m_data.upperDeviation);
  const Text lower = KvDimTextOwn(m_data.lowerDeviation);
  if (upper.empty() && lower.empty()) return Text();
  Text out;
  if (Layout(KVS_DIMDATA_SPACE_BEFORE_FIT) && (textSoFar.empty() || textSoFar.back() != u' ')) out += u' ';
  const std::int32_t mode = m_data.toleranceMode;
  // These modes show no deviations; at most the separating space is returned.
  if (mode == 4 || mode == 5) return out;
  if (mode == 2) return out + upper + u"/" + lower;
  // Compares characters, not numbers: +0.1 and -0.1 become %%p0.1, but +0.10 and -0.1 stay a
  // stack.
  const bool symmetric = !upper.empty() && !lower.empty() && upper[0] == u'+' && lower[0] == u'-' &&
                         upper.substr(1) == lower.substr(1);
  if (symmetric) {
    const Text content = u"%%p" + upper.substr(1);
    if (mode != 0) return out + content;
    // 1.33 times 0.75 is 0.9975, so the height practically returns to its former value after each
    // parenthesis.
    if (Plain()) return out + u"\\H1.33x;(\\H.75x;" + content + u"\\H1.33x;)\\H.75x;";
    return out + u"{\\H1.33x;(}" + content + u"{\\H1.33x;)}";
  }
  const Text bar = mode == 3 ? u"/" : u"^";
  std::int32_t standard =
      gpKvStyleManager ? gpKvStyleManager->getStandard(kDefaultStandard) : kDefaultStandard;
  // Without a style manager the default 0x8000 is tested; it shares no bit with the old rules'
  // mask 0x4, so those then use OtherStack.
  if (standard & m_rules.standardMask) return out + StandardStack(upper, lower, bar);
  return out + OtherStack(upper, lower, bar);
}

// A note without line codes becomes the upper half of one stack. With them it is split into
// chunks, each in its own group with the codes ahead of its stack: an underlined A gives
// {\L\SA^;}.
Text Builder::Note() {
  if (m_data.noteText.IsEmpty()) return Text();
  const Text note = Convert(m_data.noteText);
  if (!Has(note, u"\\L") && !Has(note, u"\\O") && !Has(note, u"\\K")) return u"\\S" + note + u"^;";
  KvsArray<KvSimpleChunk> chunks;
  ConvertRawMTextToSimpleChunks(KvsStringW(note.c_str()), chunks);
  Text out;
  for (int i = 0; i < chunks.GetSize(); ++i) {
    const KvSimpleChunk& chunk = chunks[i];
    out += u"{";
    if (chunk.strikeThrough) out += u"\\K";
    if (chunk.overline) out += u"\\O";
    if (chunk.underline) out += u"\\L";
    out += u"\\S" + KvDimTextOwn(chunk.text) + u"^;}";
  }
  return out;
}

// The height of the lowered deviation relative to DIMTXT, measured on a scratch text that is never in
// a drawing.
double Builder::LoweredRatio(const Text& limits) const {
  const double height = m_data.dimtxt;
  if (!(height > 0.0) || !std::isfinite(height)) return kDefaultLoweredRatio;
  const Text lower = KvDimTextOwn(m_data.lowerDeviation);
  Text contents = limits;
  // Fills the blank upper side with the lower deviation so that both halves are measured: \S^-0.2;
  // becomes \S-0.2^-0.2;.
  ReplaceAll(contents, u"\\S", u"\\S" + (m_data.toleranceMode == 0 ? u"(" + lower + u")" : lower));
  contents = u"A1;" + contents;
  auto scratch = std::make_unique<AcDbMText>();
  // A scratch text the host refuses measures nothing: the default ratio stands.
  if (m_dim && scratch->setTextStyle(m_dim->dimtxsty()) != Acad::eOk) return kDefaultLoweredRatio;
  if (scratch->setTextHeight(height) != Acad::eOk || scratch->setContents(contents.c_str()) != Acad::eOk)
    return kDefaultLoweredRatio;
  AcGePoint3dArray points;
  scratch->getBoundingPoints(points);
  // The ratio uses the first and third points, so fewer than three cannot be measured.
  if (points.length() < 3) return kDefaultLoweredRatio;
  const double ratio = (points[0] - points[2]).length() / height;
  // Finish divides by the ratio, so one near zero must not get through.
  return std::fabs(ratio) < 1e-5 || !std::isfinite(ratio) ? kDefaultLoweredRatio : ratio;
}

void Builder::Finish(Text& text, const Text& limits) {
  if (!m_rules.finish || Layout(KVS_DIMDATA_NO_TRAILING_GUARD)) return;
  KvsStringW trimmed(text.c_str());
  trimmed.Trim();
  if (!trimmed.IsEmpty()) {
    KvsArray<KvSimpleChunk> chunks;
    ConvertRawMTextToSimpleChunks(KvsStringW(text.c_str()), chunks);
    if (chunks.GetSize() > 0) {
      const KvsStringW& last = chunks[chunks.GetSize() - 1].text;
      // Text ending in a space gets an empty stack behind it, so the space is no longer the last
      // thing in the string.
      if (last.GetLength() > 0 && last.GetAt(last.GetLength() - 1) == u' ') text += u"\\S;";
    }
  }
  // The spacer is only for a lower deviation standing alone.
  if (!m_rules.lowerSpacer || !m_data.upperDeviation.IsEmpty() || m_data.lowerDeviation.IsEmpty()) return;
  const double k = LoweredRatio(limits);
  // With the default ratio 2.33 the plain form appends \H2.33x; \H0.43x;, a tall space followed by
  // the way back.
  if (Plain())
    text += KvDimTextHeight(k) + u" " + KvDimTextHeight(1.0 / k);
  else
    text += u"{" + KvDimTextHeight(k) + u" }";
}

// Joins the parts in reading order. Limits must come after the fit, since it looks at the last
// character, and its result is kept apart because Finish measures it alone.
Text Builder::Build() {
  const Text opening = OpeningBracket();
  Text text = opening;
  if (!m_data.prefixText.IsEmpty()) {
    text += Convert(m_data.prefixText);
    if (Layout(KVS_DIMDATA_SPACE_AFTER_PREFIX)) text += u' ';
  }
  text += Value();
  if (!m_data.suffixText.IsEmpty()) text += Convert(m_data.suffixText);
  const std::int32_t mode = m_data.toleranceMode;
  if ((mode == 0 || mode == 4) && !m_data.fitText.IsEmpty()) {
    if (Layout(KVS_DIMDATA_SPACE_BEFORE_FIT)) text += u' ';
    text += KvDimTextOwn(m_data.fitText);
  }
  const Text limits = Limits(text);
  text += limits;
  // Mirrors the bracket characters and leaves the height codes alone: {\H1.40x;[} becomes
  // {\H1.40x;]}. Without a frame both texts are empty.
  Text closing = opening;
  ReplaceAll(closing, u"[", u"]");
  ReplaceAll(closing, u"(", u")");
  ReplaceAll(closing, u"<", u">");
  text += closing;
  text += Note();
  // Only text with a stack gets the vertical alignment code, and not if it already starts with
  // one. DIMTOLJ 1 gives \A1; in front.
  if (Has(text, u"\\S") && text.rfind(u"\\A", 0) != 0) {
    const std::string justification = std::to_string(m_data.dimtolj);
    text = u"\\A" + Text(justification.begin(), justification.end()) + u";" + text;
  }
  // Follows the alignment test so that the guard's own \S; does not bring in an \A code.
  Finish(text, limits);
  // A factor that prints as 1.00 changes nothing. Removing it last also catches the codes Finish
  // added.
  ReplaceAll(text, u"\\H1.00x;", u"");
  // A lone placeholder is returned as an empty text.
  if (text == u"<>") text.clear();
  return text;
}

}  // namespace

std::u16string KvDimTextOwn(const KvsStringW& text) {
  return std::u16string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

// The longest finite double takes 313 characters here (sign, 309 digits, point, two decimals), so
// the buffer suffices. to_chars writes a point in every locale, as the height codes require.
std::u16string KvDimTextFixed2(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 2);
  return std::u16string(buffer, result.ptr);
}

// The trailing x makes the factor relative to the height in force, so successive codes multiply;
// 0.7 gives \H0.70x;.
std::u16string KvDimTextHeight(double value) {
  return u"\\H" + KvDimTextFixed2(value) + u"x;";
}

std::u16string KvBuildDimTextByRules(AcDbDimension* pDim, KvDimensionData& data,
                                     const KvDimTextRules& rules) {
  return Builder(pDim, data, rules).Build();
}
