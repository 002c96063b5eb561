// The printf-style engine with the Windows rules, and FormatW/FormatA over it.
//
// Implementation notes: integers, pointers, characters and texts are formatted here; reals go
// through the C library's snprintf into a char buffer, after which the locale's decimal point is
// replaced by the layer's decimal-point setting. Every output is appended to a growing string, so no
// width, precision or text can write past a buffer; widths and numeric precisions are capped.
#include "strings/Formatter.h"

#include <Windows/Strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <type_traits>

#include "strings/CodePages.h"

namespace kvs::standin {
namespace {

// Turns a printf-style format and its argument list into one growing string, for narrow or UTF-16
// text. The run loop copies plain characters and hands each percent sign to the parser, which
// fills a Directive in the fixed order flags, width, precision, size, conversion. The conversion
// then picks an emitter, which takes its argument and appends the result, mostly through one
// shared padding step. All steps read the same argument list through a pointer, so arguments must
// be taken strictly in format order. The wrappers at the end run the engine on a copy of the
// caller's list.
constexpr int kNumberLimit = INT_MAX / 10 - 10;  // digits beyond this saturate

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}

// True for the characters of a formatted real other than its decimal point.
bool isNumberCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
         c == ' ';
}

// Without a precision the text must be terminated. With one, the count is tested before the
// character is read, so at most precision units are touched and a terminator is needed only if the
// text is shorter.
template <class T>
std::basic_string_view<T> boundedText(const T* text, int precision) {
  if (precision < 0) return std::basic_string_view<T>(text);
  std::size_t length = 0;
  while (length < static_cast<std::size_t>(precision) && text[length] != 0) ++length;
  return {text, length};
}

}  // namespace

// Moves the result out and leaves the argument list advanced, so an object serves for one run. A
// null format gives an empty text.
template <class Char>
typename Formatter<Char>::String Formatter<Char>::run() {
  if (!m_format) return {};
  const Char* at = m_format;
  while (*at != 0) {
    if (*at != Char('%')) {
      m_out.push_back(*at++);
      continue;
    }
    Directive directive;
    const Char* next = parse(at + 1, directive);
    if (!next) {  // the format ends inside a directive: keep it as written
      m_out.append(at);
      break;
    }
    // The text from the percent sign up to next is copied whole. Any "*" in it has already taken
    // its int, so later directives go on from the argument after that.
    if (!convert(directive)) m_out.append(at, next);  // unknown conversion: keep it as written
    at = next;
  }
  return std::move(m_out);
}

template <class Char>
const Char* Formatter<Char>::parse(const Char* at, Directive& directive) {
  at = parseFlags(at, directive);
  at = parseNumber(at, directive.width);
  if (directive.width < 0) {  // a negative "*" width means left-justified
    directive.left = true;
    // INT_MIN has no positive counterpart in int, so it is mapped to INT_MAX before the cap brings
    // it down to kMaxWidth.
    directive.width = directive.width == INT_MIN ? INT_MAX : -directive.width;
  }
  directive.width = std::min(directive.width, kMaxWidth);
  if (*at == Char('.')) {
    // A dot with no digits gives precision 0, not "none", because parseNumber starts from zero.
    at = parseNumber(at + 1, directive.precision);
    if (directive.precision < 0) directive.precision = -1;  // a negative "*" precision is none
  }
  at = parseSize(at, directive);
  if (*at == 0) return nullptr;
  directive.conversion = *at;
  return at + 1;
}

template <class Char>
const Char* Formatter<Char>::parseFlags(const Char* at, Directive& directive) {
  for (;; ++at) {
    switch (*at) {
      case Char('-'):
        directive.left = true;
        break;
      case Char('+'):
        directive.plus = true;
        break;
      case Char(' '):
        directive.space = true;
        break;
      case Char('#'):
        directive.alternate = true;
        break;
      case Char('0'):
        directive.zero = true;
        break;
      default:
        return at;
    }
  }
}

template <class Char>
const Char* Formatter<Char>::parseNumber(const Char* at, int& value) {
  if (*at == Char('*')) {
    // Reading through the shared pointer advances the list for the emitters too: "%*d" takes the
    // width first and the value second.
    value = va_arg(*m_args, int);
    return at + 1;
  }
  value = 0;
  // The limit keeps the next step inside int: 214748354 * 10 + 9 is 2147483549, just below
  // INT_MAX. Longer digit runs are still consumed, but the value stays at the limit.
  for (; isDigit(*at); ++at) value = std::min(value * 10 + static_cast<int>(*at - Char('0')), kNumberLimit);
  return at;
}

template <class Char>
const Char* Formatter<Char>::parseSize(const Char* at, Directive& directive) {
  switch (*at) {
    case Char('h'):
      directive.size = at[1] == Char('h') ? Size::Byte : Size::Short;
      return at[1] == Char('h') ? at + 2 : at + 1;
    case Char('l'):
      directive.size = at[1] == Char('l') ? Size::LongLong : Size::Long;
      return at[1] == Char('l') ? at + 2 : at + 1;
    case Char('w'):
      directive.size = Size::Long;
      return at + 1;
    case Char('L'):
      return at + 1;  // long double is double, as on Windows
    case Char('j'):
      directive.size = Size::LongLong;
      return at + 1;
    case Char('z'):
    case Char('t'):
      directive.size = Size::Pointer;
      return at + 1;
    case Char('I'):
      if (at[1] == Char('6') && at[2] == Char('4')) {
        directive.size = Size::LongLong;
        return at + 3;
      }
      if (at[1] == Char('3') && at[2] == Char('2')) return at + 3;
      directive.size = Size::Pointer;
      return at + 1;
    default:
      return at;
  }
}

template <class Char>
bool Formatter<Char>::convert(const Directive& directive) {
  switch (directive.conversion) {
    case Char('d'):
    case Char('i'):
      emitSigned(directive);
      return true;
    case Char('u'):
    case Char('o'):
    case Char('x'):
    case Char('X'):
      emitUnsigned(directive);
      return true;
    case Char('p'):
      emitPointer(directive);
      return true;
    case Char('e'):
    case Char('E'):
    case Char('f'):
    case Char('F'):
    case Char('g'):
    case Char('G'):
    case Char('a'):
    case Char('A'):
      emitReal(directive);
      return true;
    case Char('c'):
    case Char('C'):
      emitCharacter(directive);
      return true;
    case Char('s'):
    case Char('S'):
      emitText(directive);
      return true;
    case Char('%'):
      m_out.push_back(Char('%'));
      return true;
    case Char('n'):
      return true;  // refused: writing through an argument is never done
    default:
      return false;
  }
}

template <class Char>
void Formatter<Char>::emitSigned(const Directive& directive) {
  std::int64_t value = 0;
  switch (directive.size) {
    case Size::Byte:
      // Variadic calls promote char and short to int, so an int is fetched and then narrowed: 300
      // with "hh" prints as 44.
      value = static_cast<signed char>(va_arg(*m_args, int));
      break;
    case Size::Short:
      value = static_cast<short>(va_arg(*m_args, int));
      break;
    case Size::LongLong:
      value = va_arg(*m_args, std::int64_t);
      break;
    case Size::Pointer:
      value = va_arg(*m_args, std::intptr_t);
      break;
    // Size::Long lands here as well, because long has 32 bits on Windows even where the host's
    // long is wider.
    default:
      value = va_arg(*m_args, int);
      break;
  }
  // Negating in unsigned arithmetic keeps the smallest 64-bit value defined: its magnitude
  // 9223372036854775808 does not fit in int64_t.
  std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string_view sign = value < 0 ? "-" : directive.plus ? "+" : directive.space ? " " : "";
  emitDigits(directive, magnitude, sign);
}

template <class Char>
void Formatter<Char>::emitUnsigned(const Directive& directive) {
  std::uint64_t value = 0;
  switch (directive.size) {
    case Size::Byte:
      value = static_cast<unsigned char>(va_arg(*m_args, unsigned));
      break;
    case Size::Short:
      value = static_cast<unsigned short>(va_arg(*m_args, unsigned));
      break;
    case Size::LongLong:
      value = va_arg(*m_args, std::uint64_t);
      break;
    case Size::Pointer:
      value = va_arg(*m_args, std::uintptr_t);
      break;
    default:
      value = va_arg(*m_args, unsigned);
      break;
  }
  // Unsigned conversions pass no sign, so the plus and space flags have no effect on them.
  emitDigits(directive, value, "");
}

template <class Char>
void Formatter<Char>::emitDigits(const Directive& directive, std::uint64_t magnitude, std::string_view sign) {
  const Char conversion = directive.conversion;
  const unsigned base = conversion == Char('o')                                ? 8
                        : (conversion == Char('x') || conversion == Char('X')) ? 16
                                                                               : 10;
  const char* digitSet = conversion == Char('X') ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string digits;
  // Digits come out lowest first and are reversed afterwards. Zero yields no digits at all, which
  // the precision rules below rely on.
  for (std::uint64_t rest = magnitude; rest != 0; rest /= base) digits.push_back(digitSet[rest % base]);
  std::reverse(digits.begin(), digits.end());

  const int precision = std::min(directive.precision, kMaxWidth);
  // Zero prints as "0" only when no precision was given; with precision 0 it stays empty. A larger
  // precision pads with zeros, so "%.5d" of 42 gives "00042".
  if (precision < 0 && digits.empty()) digits.push_back('0');
  if (precision >= 0 && digits.size() < static_cast<std::size_t>(precision))
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  // The octal "#" form adds a zero only if none leads already, so 8 becomes "010", and zero with
  // precision 0 still prints "0".
  if (directive.alternate && base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(digits.begin(), '0');

  std::string prefix(sign);
  if (directive.alternate && base == 16 && magnitude != 0) prefix += conversion == Char('X') ? "0X" : "0x";
  const std::size_t length = prefix.size() + digits.size();
  // Zero fill goes between prefix and digits: for "%06d" of -42 the length is 3, so three zeros
  // are inserted and the result is "-00042". Left alignment or an explicit precision turns the
  // zero flag off.
  if (directive.zero && !directive.left && precision < 0 &&
      static_cast<std::size_t>(directive.width) > length)
    digits.insert(0, static_cast<std::size_t>(directive.width) - length, '0');
  emitPadded(directive, String(prefix.begin(), prefix.end()) + String(digits.begin(), digits.end()));
}

template <class Char>
void Formatter<Char>::emitPointer(const Directive& directive) {
  auto value = reinterpret_cast<std::uintptr_t>(va_arg(*m_args, void*));
  String body(2 * sizeof(value), Char('0'));
  // Fills from the last place with the lowest four bits each time, so the address has a fixed
  // number of uppercase digits, leading zeros and no prefix.
  for (std::size_t i = body.size(); i-- > 0; value >>= 4) body[i] = Char("0123456789ABCDEF"[value & 0xF]);
  emitPadded(directive, body);
}

template <class Char>
void Formatter<Char>::emitReal(const Directive& directive) {
  const double value = va_arg(*m_args, double);
  std::string cFormat = "%";
  if (directive.left) cFormat += '-';
  if (directive.plus) cFormat += '+';
  if (directive.space) cFormat += ' ';
  if (directive.alternate) cFormat += '#';
  if (directive.zero) cFormat += '0';
  // Width and precision travel as int arguments, not as text in the format. A precision of -1
  // counts as omitted in C, which gives the library's default.
  cFormat += "*.*";
  cFormat += static_cast<char>(directive.conversion);
  const int precision = std::min(directive.precision, kMaxWidth);
  // The first call only measures. The second needs one more byte for the terminator, which the
  // resize then drops.
  const int needed = std::snprintf(nullptr, 0, cFormat.c_str(), directive.width, precision, value);
  if (needed < 0) return;
  std::string text(static_cast<std::size_t>(needed) + 1, '\0');
  std::snprintf(text.data(), text.size(), cFormat.c_str(), directive.width, precision, value);
  text.resize(static_cast<std::size_t>(needed));

  String point = fromWide(std::u16string(1, DecimalPoint()));
  if (point.empty()) point = String(1, Char('.'));
  bool inPoint = false;  // a locale's decimal point may take several bytes
  for (char c : text) {
    if (isNumberCharacter(c)) {
      m_out.push_back(Char(c));
      inPoint = false;
      continue;
    }
    // Only the first byte of a run outside the number characters writes the point, so a multi-byte
    // locale point becomes a single one. Padding spaces, signs, exponents and "inf" or "nan" pass
    // through unchanged.
    if (!inPoint) m_out.append(point);
    inPoint = true;
  }
}

template <class Char>
void Formatter<Char>::emitCharacter(const Directive& directive) {
  const int raw = va_arg(*m_args, int);
  String body;
  if (wideArgument(directive)) {
    const auto unit = static_cast<char16_t>(raw);
    // The view has an explicit length of one, so a zero character is not mistaken for the end of
    // the text.
    body = fromWide(std::u16string_view(&unit, 1));
  } else {
    const auto byte = static_cast<char>(raw);
    body = fromNarrow(std::string_view(&byte, 1));
  }
  emitPadded(directive, body, directive.zero ? Char('0') : Char(' '));
}

template <class Char>
void Formatter<Char>::emitText(const Directive& directive) {
  const void* pointer = va_arg(*m_args, const void*);
  String body;
  if (!pointer)
    body = fromNarrow("(null)");
  else if (wideArgument(directive))
    body = fromWide(boundedText(static_cast<const char16_t*>(pointer), directive.precision));
  else
    body = fromNarrow(boundedText(static_cast<const char*>(pointer), directive.precision));
  // The read limit counts source units, but conversion can change the length, so the precision is
  // applied again to the output. It also shortens the null text: "%.3s" gives "(nu".
  if (directive.precision >= 0 && body.size() > static_cast<std::size_t>(directive.precision))
    body.resize(static_cast<std::size_t>(directive.precision));
  emitPadded(directive, body, directive.zero ? Char('0') : Char(' '));
}

// A size prefix outranks the letter's case. Without one, lowercase c and s match the format's own
// width and uppercase C and S mean the other: "%S" in a wide format takes narrow text.
template <class Char>
bool Formatter<Char>::wideArgument(const Directive& directive) const {
  if (directive.size == Size::Short || directive.size == Size::Byte) return false;
  if (directive.size == Size::Long) return true;
  constexpr bool kWideFormat = std::is_same_v<Char, char16_t>;
  const bool lowerCase = directive.conversion == Char('c') || directive.conversion == Char('s');
  return lowerCase ? kWideFormat : !kWideFormat;
}

// Text of the format's own width is copied untouched; only the other width goes through the ANSI
// code page. If decoding fails, the result is empty.
template <class Char>
typename Formatter<Char>::String Formatter<Char>::fromNarrow(std::string_view text) const {
  if constexpr (std::is_same_v<Char, char>) {
    return String(text);
  } else {
    std::u16string wide;
    DecodeText(CP_ACP, text, wide);
    return wide;
  }
}

template <class Char>
typename Formatter<Char>::String Formatter<Char>::fromWide(std::u16string_view text) const {
  if constexpr (std::is_same_v<Char, char16_t>) {
    return String(text);
  } else {
    std::string narrow;
    EncodeText(CP_ACP, text, narrow);
    return narrow;
  }
}

// The width is a minimum, so a longer body is never cut. Left alignment ignores fill and adds
// spaces, since zeros after a number would change its value.
template <class Char>
void Formatter<Char>::emitPadded(const Directive& directive, const String& body, Char fill) {
  const std::size_t width = static_cast<std::size_t>(directive.width);
  const std::size_t padding = width > body.size() ? width - body.size() : 0;
  if (directive.left) {
    m_out.append(body);
    m_out.append(padding, Char(' '));
    return;
  }
  m_out.append(padding, fill);
  m_out.append(body);
}

// The header declares these two instantiations extern, so the member definitions above are
// compiled here for both widths.
template class Formatter<char>;
template class Formatter<char16_t>;

namespace {

template <class Char>
std::basic_string<Char> formatWith(const Char* format, va_list args) {
  // The engine advances the list it is given, so it works on a copy. The copy also provides a true
  // va_list to point at, as a va_list parameter may have decayed to a pointer on some platforms.
  va_list copy;
  va_copy(copy, args);
  try {
    std::basic_string<Char> out = Formatter<Char>(format, &copy).run();
    va_end(copy);
    return out;
  } catch (...) {
    // Growing the output can throw, and the copy must be ended on that path too.
    va_end(copy);
    throw;
  }
}

}  // namespace

std::u16string FormatW(const char16_t* format, va_list args) {
  return formatWith(format, args);
}

std::string FormatA(const char* format, va_list args) {
  return formatWith(format, args);
}

}  // namespace kvs::standin
