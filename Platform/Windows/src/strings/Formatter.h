// The printf-style engine behind FormatW and FormatA, one template for both character widths.
#pragma once

#include <Windows/Types.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvs::standin {

// Formats one text with the Windows printf rules for its character width (see Windows/Strings.h).
// Widths and numeric precisions are capped at kMaxWidth; a string precision only bounds what is read,
// so a text need not be terminated within it. %n writes nothing and takes no argument.
template <class Char>
class Formatter {
 public:
  using String = std::basic_string<Char>;
  static constexpr int kMaxWidth = 4096;

  // args is read in place: pass a copy (va_copy) that the caller ends.
  Formatter(const Char* format, va_list* args) : m_format(format), m_args(args) {}
  String run();

 private:
  // Size prefixes; for c/s, Short selects a narrow and Long a wide argument.
  enum class Size { Default, Byte, Short, Long, LongLong, Pointer };

  struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1;  // -1: none given
    Size size = Size::Default;
    Char conversion = 0;
  };

  const Char* parse(const Char* at, Directive& directive);
  const Char* parseFlags(const Char* at, Directive& directive);
  const Char* parseNumber(const Char* at, int& value);
  const Char* parseSize(const Char* at, Directive& directive);
  bool convert(const Directive& directive);

  void emitSigned(const Directive& directive);
  void emitUnsigned(const Directive& directive);
  void emitDigits(const Directive& directive, std::uint64_t magnitude, std::string_view sign);
  void emitPointer(const Directive& directive);
  void emitReal(const Directive& directive);
  void emitCharacter(const Directive& directive);
  void emitText(const Directive& directive);

  // True when a c/s conversion takes a wide argument (per conversion case and size).
  bool wideArgument(const Directive& directive) const;
  String fromNarrow(std::string_view text) const;
  String fromWide(std::u16string_view text) const;
  // Appends body padded to the width: spaces (or the given fill) before, or spaces after when left.
  void emitPadded(const Directive& directive, const String& body, Char fill = Char(' '));

  const Char* m_format;
  va_list* m_args;
  String m_out;
};

extern template class Formatter<char>;
extern template class Formatter<char16_t>;

}  // namespace kvs::standin
