// The unit text conversions: fixed-point writing and plain decimal reading.
#include <KvTyp/KvTypUnits.h>

#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

// Turns numbers into fixed-point text and plain decimal text back into numbers, journaling the
// outcome of each call. The exported functions only format their extra arguments for the journal
// and pass the work to Write or Read. Write refuses non-finite values and otherwise goes through
// EffectivePrecision and FixedText; Read relies on ParsePlainDecimal. Base angle, direction,
// format and the reserved arguments do not influence any result.
constexpr const char* kChannel = "kvtyp.units";

// Negative values and 255 both select the default. The test for 255 comes before the upper limit,
// so 255 does not end up as the maximum.
std::int32_t EffectivePrecision(std::int32_t precision) {
  if (precision < 0 || precision == 255) return KVS_UNIT_DEFAULT_PRECISION;
  return precision > KVS_UNIT_MAX_PRECISION ? KVS_UNIT_MAX_PRECISION : precision;
}

// The fixed-point text of a finite value; a value that rounds to zero has no sign.
std::string FixedText(double value, std::int32_t precision) {
  // The largest double has 309 digits before the point; with sign, point and terminator that
  // leaves room for 88 decimals.
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", precision, value);
  std::string text = buffer;
  // With two decimals -0.004 is first written as "-0.00"; nothing but '-', '0' and '.' is found,
  // so the sign goes and "0.00" remains. "-0.01" contains a 1 and keeps its sign.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

// Each number brings its own leading space, so the result can be appended straight to the value:
// {2, 0} gives " 2 0".
std::string Integers(std::initializer_list<std::int32_t> values) {
  std::string text;
  for (std::int32_t value : values) {
    text += ' ';
    text += std::to_string(value);
  }
  return text;
}

// An angle conversion's journaled arguments: the base angle, then the integers.
std::string AngleArguments(double baseAngle, std::initializer_list<std::int32_t> values) {
  std::string text = " ";
  text += kvs::testing::num(baseAngle);
  text += Integers(values);
  return text;
}

// The journal shows the precision as the caller passed it, not the one EffectivePrecision settled
// on. A refused value empties text, so no earlier content survives.
HRESULT Write(const char* function, double value, KvsStringW& text, std::int32_t precision,
              const std::string& arguments) {
  const std::string head = kvs::testing::num(value) + arguments;
  if (!std::isfinite(value)) {
    text = KvsStringW();
    kvs::testing::record(kChannel, function, head + " -> refused");
    return E_INVALIDARG;
  }
  const std::string written = FixedText(value, EffectivePrecision(precision));
  text = KvsStringW(kvs::standin::FromUtf8(written).c_str());
  kvs::testing::record(kChannel, function, head + " -> " + written);
  return S_OK;
}

bool IsBlank(char16_t unit) {
  return unit == u' ' || unit == u'\t';
}

// A plain decimal number with blanks around it; false for anything else.
bool ParsePlainDecimal(const WCHAR* text, double& value) {
  if (!text) return false;
  std::u16string_view view(text);
  while (!view.empty() && IsBlank(view.front())) view.remove_prefix(1);
  while (!view.empty() && IsBlank(view.back())) view.remove_suffix(1);
  std::string ascii;
  std::size_t digits = 0;
  bool point = false;
  for (std::size_t i = 0; i < view.size(); ++i) {
    const char16_t unit = view[i];
    // The branch is empty on purpose: a leading sign needs no bookkeeping and is appended below. A
    // sign further on falls through to the refusal, so "1e-5" and "1-2" are rejected.
    if ((unit == u'+' || unit == u'-') && i == 0) {
    } else if (unit == u'.' && !point) {
      point = true;
    } else if (unit >= u'0' && unit <= u'9') {
      ++digits;
    } else {
      return false;
    }
    ascii += static_cast<char>(unit);
  }
  // "5." and ".5" pass because one digit is enough, while "+", "." and blank text stop here.
  if (digits == 0) return false;
  const double parsed = std::strtod(ascii.c_str(), nullptr);
  // A digit run too long for a double, such as a 1 with 400 zeros, becomes infinity in strtod and
  // is refused.
  if (!std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

// On refusal value keeps what the caller had in it, since ParsePlainDecimal assigns only at its
// successful end. A null text is journaled as the word null.
HRESULT Read(const char* function, const WCHAR* text, double& value, const std::string& arguments) {
  const std::string head = (text ? kvs::testing::text(text) : std::string("null")) + arguments;
  if (!ParsePlainDecimal(text, value)) {
    kvs::testing::record(kChannel, function, head + " -> refused");
    return E_INVALIDARG;
  }
  kvs::testing::record(kChannel, function, head + " -> " + kvs::testing::num(value));
  return S_OK;
}

}  // namespace

HRESULT KvAng2Str(double angle, KvsStringW& text, double baseAngle, std::int32_t direction,
                  std::int32_t precision, std::int32_t format, std::int32_t reserved1, std::int32_t reserved2,
                  std::int32_t reserved3) {
  return Write("KvAng2Str", angle, text, precision,
               AngleArguments(baseAngle, {direction, precision, format, reserved1, reserved2, reserved3}));
}

// Only precision shapes the text; precision2 is merely journaled. The area and volume versions
// work the same way.
HRESULT KvLin2Str(double value, KvsStringW& text, std::int32_t precision, std::int32_t precision2,
                  std::int32_t reserved1, std::int32_t reserved2, std::int32_t reserved3,
                  std::int32_t reserved4) {
  return Write("KvLin2Str", value, text, precision,
               Integers({precision, precision2, reserved1, reserved2, reserved3, reserved4}));
}

HRESULT KvArea2Str(double value, KvsStringW& text, std::int32_t precision, std::int32_t precision2,
                   std::int32_t reserved1, std::int32_t reserved2, std::int32_t reserved3,
                   std::int32_t reserved4) {
  return Write("KvArea2Str", value, text, precision,
               Integers({precision, precision2, reserved1, reserved2, reserved3, reserved4}));
}

HRESULT KvVolume2Str(double value, KvsStringW& text, std::int32_t precision, std::int32_t precision2,
                     std::int32_t reserved1, std::int32_t reserved2, std::int32_t reserved3,
                     std::int32_t reserved4) {
  return Write("KvVolume2Str", value, text, precision,
               Integers({precision, precision2, reserved1, reserved2, reserved3, reserved4}));
}

// Reading ignores precision as well: the text's full value is returned, neither rounded nor
// shifted by baseAngle.
HRESULT KvStr2Ang(const WCHAR* text, double& angle, double baseAngle, std::int32_t direction,
                  std::int32_t precision, std::int32_t format) {
  return Read("KvStr2Ang", text, angle,
              AngleArguments(baseAngle, {direction, precision, format}));
}

HRESULT KvStr2Lin(const WCHAR* text, double& value, std::int32_t precision, std::int32_t precision2) {
  return Read("KvStr2Lin", text, value, Integers({precision, precision2}));
}

HRESULT KvStr2Area(const WCHAR* text, double& value, std::int32_t precision, std::int32_t precision2) {
  return Read("KvStr2Area", text, value, Integers({precision, precision2}));
}

HRESULT KvStr2Volume(const WCHAR* text, double& value, std::int32_t precision, std::int32_t precision2) {
  return Read("KvStr2Volume", text, value, Integers({precision, precision2}));
}
