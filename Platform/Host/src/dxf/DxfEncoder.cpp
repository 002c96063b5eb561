// The text form of DXF groups: each group a code line and a value line, in UTF-8.
#include "dxf/DxfEncoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace kvs::standin::host {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A code line: the code right-aligned in three columns and "\n".
struct CodeLine {
  char text[8] = {};
  std::size_t length = 0;
};

constexpr CodeLine MakeCodeLine(int code) {
  CodeLine line;
  char digits[12] = {};
  std::size_t count = 0;
  const bool negative = code < 0;
  unsigned magnitude = negative ? 0u - static_cast<unsigned>(code) : static_cast<unsigned>(code);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude);
  if (negative) digits[count++] = '-';
  for (std::size_t pad = count; pad < 3; ++pad) line.text[line.length++] = ' ';
  while (count) line.text[line.length++] = digits[--count];
  line.text[line.length++] = '\n';
  return line;
}

// Every code up to the last the format uses (1071); others are formatted as they come.
constexpr int kTabledCodes = 1072;
constexpr auto kCodeLines = [] {
  std::array<CodeLine, kTabledCodes> lines{};
  for (int code = 0; code < kTabledCodes; ++code) lines[static_cast<std::size_t>(code)] = MakeCodeLine(code);
  return lines;
}();

// The most bytes one UTF-16 unit takes escaped (a character of the basic plane in UTF-8).
constexpr std::size_t kMostBytesPerUnit = 3;

// Four units at a time: a word of four 16-bit lanes, the first unit in the lowest.
static_assert(std::endian::native == std::endian::little, "the lanes are read in little-endian order");
constexpr std::uint64_t kLanes = 0x0001000100010001ull;
constexpr std::uint64_t kLaneBit7 = 0x0080 * kLanes;

// Whether all four units go out as they are: each in [0x20, 0x80) and none a caret.
bool FourPlain(std::uint64_t units) {
  if (units & (0xFF80 * kLanes)) return false;                                        // one at 0x80 or above
  if (((units + 0x0060 * kLanes) & kLaneBit7) != kLaneBit7) return false;             // one below 0x20
  return (((units ^ (0x005E * kLanes)) + 0x007F * kLanes) & kLaneBit7) == kLaneBit7;  // no caret
}

// The low bytes of the four lanes, in order.
std::uint32_t NarrowFour(std::uint64_t units) {
  units = (units | (units >> 8)) & 0x0000FFFF0000FFFFull;
  return static_cast<std::uint32_t>(units | (units >> 16));
}

// The escaped UTF-8 of value from units [from, to) into buffer, which holds kMostBytesPerUnit bytes for
// each; the bytes written. A surrogate pair split by to is left whole for the next call: *next says
// where that call starts.
std::size_t EscapeInto(char* buffer, std::u16string_view value, std::size_t from, std::size_t to,
                       std::size_t* next) {
  std::size_t n = 0;
  std::size_t i = from;
  for (; i < to; ++i) {
    // Runs of printable ASCII, the common case, four units at a time.
    for (std::uint64_t units; i + 4 <= to; i += 4, n += 4) {
      std::memcpy(&units, value.data() + i, sizeof units);
      if (!FourPlain(units)) break;
      const std::uint32_t bytes = NarrowFour(units);
      std::memcpy(buffer + n, &bytes, sizeof bytes);
    }
    if (i == to) break;
    const char32_t c = value[i];
    if (c - 0x20u < 0x60u && c != u'^') {  // printable ASCII, the common case, as it is
      buffer[n++] = static_cast<char>(c);
      continue;
    }
    if (c < 0x80) {
      if (c < 0x20 || c == u'^') {
        buffer[n++] = '^';
        buffer[n++] = c == u'^' ? ' ' : static_cast<char>(c + 0x40);
      } else {
        buffer[n++] = static_cast<char>(c);
      }
    } else if (c < 0x800) {
      buffer[n++] = static_cast<char>(0xC0 | (c >> 6));
      buffer[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < value.size() && value[i + 1] >= 0xDC00 &&
               value[i + 1] <= 0xDFFF) {
      if (i + 1 >= to) break;  // the pair goes whole into the next call
      const char32_t full = 0x10000 + ((c - 0xD800) << 10) + (value[++i] - 0xDC00);
      buffer[n++] = static_cast<char>(0xF0 | (full >> 18));
      buffer[n++] = static_cast<char>(0x80 | ((full >> 12) & 0x3F));
      buffer[n++] = static_cast<char>(0x80 | ((full >> 6) & 0x3F));
      buffer[n++] = static_cast<char>(0x80 | (full & 0x3F));
    } else {
      const char32_t unit = c >= 0xD800 && c <= 0xDFFF ? 0xFFFD : c;  // a lone surrogate
      buffer[n++] = static_cast<char>(0xE0 | (unit >> 12));
      buffer[n++] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
      buffer[n++] = static_cast<char>(0x80 | (unit & 0x3F));
    }
  }
  *next = i;
  return n;
}

// The escaped UTF-8 of value appended to out, a slice of units at a time.
void AppendEscaped(std::string& out, std::u16string_view value) {
  constexpr std::size_t kSlice = 128;
  char buffer[kSlice * kMostBytesPerUnit];
  for (std::size_t i = 0; i < value.size();) {
    const std::size_t to = std::min(value.size(), i + kSlice);
    out.append(buffer, EscapeInto(buffer, value, i, to, &i));
  }
}

// The room FormatReal needs.
constexpr std::size_t kRealRoom = 66;

// The short decimal form below: values under 1e15 that are a whole number of millionths at most.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
constexpr double kShortLimit = 1e15;
// Whole numbers below it are always written with all their digits (the scientific form is no shorter).
constexpr std::uint64_t kAlwaysFixed = 100000;

// The decimal digits of value (at most 20) into out; their count.
std::size_t Digits(char* out, std::uint64_t value) {
  char reversed[20];
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value);
  for (std::size_t i = 0; i < count; ++i) out[i] = reversed[count - 1 - i];
  return count;
}

// The shortest form of digits * 10^exponent (digits not ending in 0), as std::to_chars writes it:
// fixed notation unless the scientific one (at least two exponent digits) is strictly shorter; a
// fixed whole number gets ".0". Into buffer; its length.
std::size_t PlaceDigits(char* buffer, bool negative, std::uint64_t digits, int exponent) {
  char text[20];
  const std::size_t count = Digits(text, digits);
  const int significant = static_cast<int>(count);
  const int leading = exponent + significant - 1;  // the power of ten of the first digit
  const int scientificLength = 1 + (significant > 1 ? significant : 0) + 2 + (leading <= -100 ? 3 : 2);
  const int fixedLength = exponent >= 0  ? significant + exponent
                          : leading >= 0 ? significant + 1
                                         : 1 - leading + significant;
  char* out = buffer;
  if (negative) *out++ = '-';
  if (scientificLength < fixedLength) {
    *out++ = text[0];
    if (count > 1) {
      *out++ = '.';
      for (std::size_t i = 1; i < count; ++i) *out++ = text[i];
    }
    *out++ = 'e';
    *out++ = leading < 0 ? '-' : '+';
    int power = leading < 0 ? -leading : leading;
    if (power >= 100) {
      *out++ = static_cast<char>('0' + power / 100);
      power %= 100;
    }
    *out++ = static_cast<char>('0' + power / 10);
    *out++ = static_cast<char>('0' + power % 10);
  } else if (exponent >= 0) {
    for (std::size_t i = 0; i < count; ++i) *out++ = text[i];
    for (int i = 0; i < exponent; ++i) *out++ = '0';
    *out++ = '.';
    *out++ = '0';
  } else if (leading >= 0) {
    const std::size_t whole = static_cast<std::size_t>(leading) + 1;
    for (std::size_t i = 0; i < whole; ++i) *out++ = text[i];
    *out++ = '.';
    for (std::size_t i = whole; i < count; ++i) *out++ = text[i];
  } else {
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -leading - 1; ++i) *out++ = '0';
    for (std::size_t i = 0; i < count; ++i) *out++ = text[i];
  }
  return static_cast<std::size_t>(out - buffer);
}

// The form FormatReal gives a real that is zero or a decimal of at most 15 significant digits and 6
// decimals (whole coordinates, quarters, ...), without the general shortest-form algorithm; 0 for any
// other value. Such a decimal reads back to the value exactly when dividing its digits by the power of
// ten does (both round the same quotient once), and no shorter decimal can: one digit less moves the
// number by more than a double's spacing at 15 digits. So the text is the one std::to_chars gives.
std::size_t FormatShortDecimal(char* buffer, double value) {
  const bool negative = std::signbit(value);
  const double magnitude = negative ? -value : value;
  if (!(magnitude < kShortLimit)) return 0;
  char* out = buffer;
  if (magnitude == 0) {
    if (negative) *out++ = '-';
    std::memcpy(out, "0.0", 3);
    return static_cast<std::size_t>(out - buffer) + 3;
  }
  for (int scale = 0; scale < static_cast<int>(std::size(kPowersOfTen)); ++scale) {
    const double scaled = magnitude * kPowersOfTen[scale];
    if (scaled >= kShortLimit) return 0;
    const auto whole = static_cast<std::uint64_t>(scaled + 0.5);
    const double gap = scaled - static_cast<double>(whole);
    if (gap > scaled * 1e-15 || -gap > scaled * 1e-15) continue;  // far from whole: not this scale
    if (scale == 0) {
      if (gap != 0) continue;
      if (whole < kAlwaysFixed) {
        if (negative) *out++ = '-';
        out += Digits(out, whole);
        *out++ = '.';
        *out++ = '0';
        return static_cast<std::size_t>(out - buffer);
      }
    } else if (static_cast<double>(whole) / kPowersOfTen[scale] != magnitude) {
      continue;
    }
    std::uint64_t digits = whole;
    int exponent = -scale;
    while (digits % 10 == 0) {
      digits /= 10;
      ++exponent;
    }
    return PlaceDigits(buffer, negative, digits, exponent);
  }
  return 0;
}

// The decimal form of a finite real into buffer (kRealRoom bytes); its length.
std::size_t FormatReal(char* buffer, double value, int precision) {
  std::size_t length = 0;
  if (precision > 0) {
    const int written = std::snprintf(buffer, 64, "%.*g", precision > 17 ? 17 : precision, value);
    length = written > 0 ? std::min<std::size_t>(static_cast<std::size_t>(written), 63) : 0;
  } else if ((length = FormatShortDecimal(buffer, value)) != 0) {
    return length;
  } else {
    length = static_cast<std::size_t>(std::to_chars(buffer, buffer + 60, value).ptr - buffer);
  }
  // One pass over the few characters: a whole number without exponent gets ".0".
  for (std::size_t i = 0; i < length; ++i)
    if (buffer[i] == '.' || buffer[i] == 'e') return length;
  buffer[length++] = '.';
  buffer[length++] = '0';
  return length;
}

// The upper-case hexadecimal of a handle into buffer (16 bytes); its length.
std::size_t FormatHandle(char* buffer, Adesk::UInt64 handle) {
  char digits[16];
  std::size_t count = 0;
  do {
    digits[count++] = kHexDigits[handle & 0xF];
    handle >>= 4;
  } while (handle);
  for (std::size_t i = 0; i < count; ++i) buffer[i] = digits[count - 1 - i];
  return count;
}

// The code line into line (8 bytes at least); its length.
std::size_t PutCode(char* line, int code) {
  if (code >= 0 && code < kTabledCodes) {
    const CodeLine& tabled = kCodeLines[static_cast<std::size_t>(code)];
    std::memcpy(line, tabled.text, sizeof tabled.text);
    return tabled.length;
  }
  const CodeLine made = MakeCodeLine(code);
  std::memcpy(line, made.text, sizeof made.text);
  return made.length;
}

}  // namespace

std::string DxfEncoder::Escape(std::u16string_view value) {
  std::string escaped;
  escaped.reserve(value.size());
  AppendEscaped(escaped, value);
  return escaped;
}

std::string DxfEncoder::RealText(double value, int precision) {
  if (!std::isfinite(value)) return {};
  char buffer[kRealRoom];
  return std::string(buffer, FormatReal(buffer, value, precision));
}

std::string DxfEncoder::HandleText(Adesk::UInt64 handle) {
  char buffer[16];
  return std::string(buffer, FormatHandle(buffer, handle));
}

void DxfEncoder::Code(int code) {
  char line[sizeof(CodeLine::text)];
  m_out.append(line, PutCode(line, code));
}

void DxfEncoder::Text(int code, std::u16string_view value) {
  // A short value goes out with its code in one piece.
  constexpr std::size_t kShort = 64;
  if (value.size() > kShort) {
    Code(code);
    AppendEscaped(m_out, value);
    m_out += '\n';
    return;
  }
  char line[sizeof(CodeLine::text) + kShort * kMostBytesPerUnit + 1];
  std::size_t n = PutCode(line, code);
  // Printable ASCII goes out four units at a time here; the rest from the first other unit on.
  std::size_t i = 0;
  for (std::uint64_t units; i + 4 <= value.size(); i += 4, n += 4) {
    std::memcpy(&units, value.data() + i, sizeof units);
    if (!FourPlain(units)) break;
    const std::uint32_t bytes = NarrowFour(units);
    std::memcpy(line + n, &bytes, sizeof bytes);
  }
  for (; i < value.size() && value[i] - 0x20u < 0x60u && value[i] != u'^'; ++i)
    line[n++] = static_cast<char>(value[i]);
  if (i < value.size()) {
    std::size_t next = 0;
    n += EscapeInto(line + n, value, i, value.size(), &next);
  }
  line[n++] = '\n';
  m_out.append(line, n);
}

void DxfEncoder::Ascii(int code, std::string_view value) {
  Code(code);
  m_out.append(value);
  m_out += '\n';
}

void DxfEncoder::Integer(int code, std::int64_t value) {
  char line[sizeof(CodeLine::text) + 24];
  std::size_t n = PutCode(line, code);
  n = static_cast<std::size_t>(std::to_chars(line + n, line + sizeof line - 1, value).ptr - line);
  line[n++] = '\n';
  m_out.append(line, n);
}

bool DxfEncoder::Real(int code, double value, int precision) {
  if (!std::isfinite(value)) return false;
  char line[sizeof(CodeLine::text) + kRealRoom + 1];
  std::size_t n = PutCode(line, code);
  n += FormatReal(line + n, value, precision);
  line[n++] = '\n';
  m_out.append(line, n);
  return true;
}

bool DxfEncoder::Point(int code, const double (&coords)[3], int precision, bool twoD) {
  const int axes = twoD ? 2 : 3;
  for (int axis = 0; axis < axes; ++axis)
    if (!std::isfinite(coords[axis])) return false;
  // The axes' groups go out in one piece.
  char line[3 * (sizeof(CodeLine::text) + kRealRoom + 1)];
  std::size_t n = 0;
  for (int axis = 0; axis < axes; ++axis) {
    n += PutCode(line + n, code + 10 * axis);
    n += FormatReal(line + n, coords[axis], precision);
    line[n++] = '\n';
  }
  m_out.append(line, n);
  return true;
}

void DxfEncoder::Handle(int code, Adesk::UInt64 handle) {
  char line[sizeof(CodeLine::text) + 17];
  std::size_t n = PutCode(line, code);
  n += FormatHandle(line + n, handle);
  line[n++] = '\n';
  m_out.append(line, n);
}

void DxfEncoder::Binary(int code, const unsigned char* bytes, std::size_t length) {
  Code(code);
  const std::size_t start = m_out.size();
  m_out.resize(start + 2 * length + 1);
  char* text = m_out.data() + start;
  for (std::size_t i = 0; i < length; ++i) {
    *text++ = kHexDigits[bytes[i] >> 4];
    *text++ = kHexDigits[bytes[i] & 0xF];
  }
  *text = '\n';
}

bool DxfEncoder::Item(const AcDbMemoryDxfFiler::Item& item, const HandleOf& handleOf) {
  using T = KvsDxfValueType;
  switch (item.type) {
    case T::kText:
      Text(item.code, item.text);
      return true;
    case T::kPoint:
      return Point(item.code, item.coords, item.precision, item.twoD);
    case T::kReal:
      return Real(item.code, item.coords[0], item.precision);
    case T::kInt16:
    case T::kInt32:
    case T::kInt64:
    case T::kBool:
      Integer(item.code, item.integer);
      return true;
    case T::kBinary:
      Binary(item.code, item.bytes.data(), item.bytes.size());
      return true;
    case T::kHandle:
      Handle(item.code, item.handle.value());
      return true;
    case T::kSoftPointerId:
    case T::kHardPointerId:
    case T::kSoftOwnershipId:
    case T::kHardOwnershipId:
      Handle(item.code, handleOf(item.id));
      return true;
    case T::kNone:
      break;
  }
  return false;
}

}  // namespace kvs::standin::host
