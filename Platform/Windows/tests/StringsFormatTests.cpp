// The printf-style formatter: conversions, sizes, flags, widths, text widths, reals and refusals.
#include <Windows/Strings.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {
namespace KVS_UNITY_ID {

using kvs::standin::ToUtf8;

// Runs the printf-style formatter through variadic wrappers: formatW and formatA collect their
// arguments into a va_list for FormatW and FormatA. The row builders W and A call these wrappers
// at once, so a row already holds its result and check merely compares strings. The ANSI code page
// and the decimal point are settings outside the rows, so the tests that change them do so before
// they build their table.
std::u16string formatW(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  std::u16string text = kvs::standin::FormatW(format, args);
  va_end(args);
  return text;
}

std::string formatA(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = kvs::standin::FormatA(format, args);
  va_end(args);
  return text;
}

// One row: the format (for the trace), what it must give and what it gave, all as UTF-8.
struct Case {
  std::string format;
  std::string expected;
  std::string actual;
};

// The arguments go on through a C variadic call, where char, char16_t and short are promoted to
// int and nothing checks types. Each argument in a row must therefore have the type and size its
// directive reads.
template <class... Args>
Case W(const char16_t* expected, const char16_t* format, Args... args) {
  return {ToUtf8(format), ToUtf8(expected), ToUtf8(formatW(format, args...))};
}

// Narrow rows: expected bytes as written (Windows-1251 where non-ASCII).
template <class... Args>
Case A(const char* expected, const char* format, Args... args) {
  return {format, expected, formatA(format, args...)};
}

// A mismatch does not stop the loop, so one run shows each failing row, with its format in the
// trace.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(c.actual, c.expected);
  }
}

// The h and hh sizes cut the promoted int before printing: 0x12345 keeps its low 16 bits, 0x2345,
// and prints 9029, while 0x1FF under %hhu keeps 0xFF and prints 255. A negative star width means
// left alignment, so -4 with 7 gives "7   ", and a negative star precision counts as none. Zero
// with precision 0 prints nothing.
TEST(StringsFormat, IntegersFlagsAndSizes) {
  const std::int64_t minInt64 = std::numeric_limits<std::int64_t>::min();
  const std::uint64_t maxUint64 = std::numeric_limits<std::uint64_t>::max();
  check({
      W(u"42 -7", u"%d %i", 42, -7),
      W(u"   42|42   |-0042|+5| 5", u"%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 5, 5),
      W(u"007|[]|  0", u"%.3d|[%.0d]|%3.1d", 7, 0, 0),
      W(u"4294967295", u"%u", 0xFFFFFFFFu),
      W(u"ff FF 0xff 0XFF 0 10 010", u"%x %X %#x %#X %#x %o %#o", 255, 255, 255, 255, 0, 8, 8),
      W(u"-1 4294967295", u"%ld %lu", LONG(-1), ULONG(0xFFFFFFFFu)),
      W(u"-9223372036854775808 18446744073709551615", u"%lld %I64u", minInt64, maxUint64),
      W(u"FFFFFFFFFFFFFFFF", u"%I64X", maxUint64),
      W(u"1099511627776 1099511627776", u"%Iu %zu", std::size_t(1) << 40, std::size_t(1) << 40),
      W(u"-1 9029 -1 255 -3", u"%hd %hu %hhd %hhu %I32d", 65535, 0x12345, 255, 0x1FF, -3),
      W(u"   42|7   |3", u"%*d|%*d|%.*d", 5, 42, -4, 7, -1, 3),
      W(u"100%", u"100%%"),
  });
}

// Pointers print as 16 upper-case hex digits without a prefix, so width 17 adds a single space. %c
// takes a character of the format's own width and %C one of the other width. Byte 0xC6 is "Ж" in
// the ANSI code page; "ë" has no byte there and becomes "?".
TEST(StringsFormat, PointersAndCharacters) {
  check({
      W(u"0000000000000000", u"%p", static_cast<void*>(nullptr)),
      W(u"0000000000ABCDEF |", u"%-17p|", reinterpret_cast<void*>(0xABCDEF)),
      W(u"Ж|A|Ж|  x|n|w", u"%c|%C|%C|%3c|%hc|%lc", u'Ж', 'A', '\xC6', u'x', 'n', u'w'),
      A("a|\xC6|?|n|w", "%c|%C|%C|%hc|%lc", 'a', u'Ж', u'ë', 'n', u'w'),
      A("0000000000000000", "%p", static_cast<void*>(nullptr)),
  });
}

// %s reads text of the format's own width and %S the other, while h, l and w fix the width
// whichever formatter runs. A null text prints as "(null)", precision cuts before the width pads,
// and the 0 flag pads text with zeros too.
TEST(StringsFormat, TextsOfBothWidths) {
  const char16_t* nullWide = nullptr;
  const char unterminated[3] = {'a', 'b', 'c'};  // the precision alone bounds the read
  check({
      W(u"wide|narrow|Жук", u"%s|%S|%S", u"wide", "narrow", "\xC6\xF3\xEA"),
      W(u"n|w|w", u"%hs|%ls|%ws", "n", u"w", u"w"),
      W(u"(null)|ab|ab  |  ab|00ab", u"%s|%.2s|%-4s|%4s|%04s", nullWide, u"abcdef", u"ab", u"ab", u"ab"),
      W(u"abc", u"%.3S", unterminated),
      A("narrow|wide|\xC6\xF3\xEA|a?b", "%s|%S|%S|%S", "narrow", u"wide", u"Жук", u"aëb"),
      A("n|w|(null)", "%hs|%ls|%s", "n", u"w", static_cast<const char*>(nullptr)),
      A("abc", "%.3s", unterminated),
  });
}

TEST(StringsFormat, NarrowTextInUtf8AnsiCodePage) {
  // With UTF-8 as the code page each of these letters takes two bytes, so %S must convert three
  // characters from and to six bytes.
  kvs::standin::SetAnsiCodePage(CP_UTF8);
  check({
      W(u"Жук", u"%S", "\xD0\x96\xD1\x83\xD0\xBA"),
      A("\xD0\x96\xD1\x83\xD0\xBA", "%S", u"Жук"),
  });
}

// The width counts the sign and the point: -1.5 under %010.2f becomes "-000001.50", ten characters
// with the zeros after the sign.
TEST(StringsFormat, Reals) {
  check({
      W(u"1.500000|1.234500e+03|1.234500E+03|0.0001|1E-10", u"%f|%e|%E|%g|%G", 1.5, 1234.5, 1234.5, 0.0001,
        1e-10),
      W(u"   3.142|1.5     |+1.5|-000001.50", u"%8.3f|%-8.1f|%+.1f|%010.2f", 3.14159, 1.5, 1.5, -1.5),
      W(u"3.25|2.50", u"%.*f|%.2lf", 2, 3.25, 2.5),
      A("0.125000|1.5", "%f|%g", 0.125, 1.5),
  });
}

TEST(StringsFormat, RealsUseTheDecimalPointSetting) {
  // The separator applies to %f, %e and %g in both formatters; the integer in the last field stays
  // as it is.
  kvs::standin::SetDecimalPoint(u',');
  check({
      W(u"3,25|0,5|1,500000e+00|   2,0|42", u"%.2f|%g|%e|%6.1f|%d", 3.25, 0.5, 1.5, 2.0, 42),
      A("3,25", "%.2f", 3.25),
  });
}

TEST(StringsFormat, RefusedAndUnknownDirectives) {
  // The first row passes this variable's address to %n, so the value 99 must survive the
  // formatting.
  int written = 99;
  check({
      W(u"abcd", u"ab%ncd", &written),
      W(u"5", u"%n%d", 5),  // %n takes no argument
      W(u"%y|%5k|%", u"%y|%5k|%"),
      W(u"abc%l", u"abc%l"),
      A("%y", "%y"),
  });
  // A changed value would mean that %n had stored the count of characters written so far.
  EXPECT_EQ(written, 99);
}

// Width and precision are each limited to 4096, whether written in the format or passed through a
// star. Without the limit a single directive could ask for a gigabyte of padding, as 1 << 30 does
// here.
TEST(StringsFormat, AbsurdWidthsAndPrecisionsAreCapped) {
  EXPECT_EQ(formatW(u"%99999d", 1).size(), 4096u);
  EXPECT_EQ(formatW(u"%.2147483647d", 1).size(), 4096u);
  EXPECT_EQ(formatA("%*s", 1 << 30, "x").size(), 4096u);
  EXPECT_EQ(formatA("%.99999f", 1.0).size(), 4098u);  // "1." and 4096 zeros
  // A null format gives an empty text.
  EXPECT_EQ(formatW(nullptr), u"");
}

}  // namespace KVS_UNITY_ID
}  // namespace
