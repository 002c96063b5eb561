// The text form of DXF groups: each group a code line and a value line, in UTF-8.
#pragma once

#include <Host/AcDbFiler.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kvs::standin::host {

// Implementation notes: a code is written right-aligned in three columns, a value on the next line,
// each line ending in "\n". Text is UTF-8 with no raw control character: a character below U+0020 is
// written as a caret and the character 0x40 above it ("^J" for a line feed, "^@" for U+0000) and a
// caret itself as "^ ", the escapes DXF readers turn back; a lone surrogate becomes U+FFFD. Reals are
// the shortest decimal that reads back to the same double ("%.<n>g" when a precision n was asked for),
// with ".0" added to a whole number; a non-finite real is refused, since no DXF reader takes it.
// Handles and binary chunks are upper-case hexadecimal.
//
// Every group is formatted in place at the end of the output (the code's text from a table, numbers
// with std::to_chars), so writing a group builds no string of its own.
class DxfEncoder {
 public:
  // The handle written for an id: 0 for an object the file does not hold.
  using HandleOf = std::function<Adesk::UInt64(const AcDbObjectId&)>;

  explicit DxfEncoder(std::string& out) : m_out(out) {}

  void Text(int code, std::u16string_view value);
  void Ascii(int code, std::string_view value);
  void Integer(int code, std::int64_t value);
  // False (nothing written) for a value that is not finite.
  bool Real(int code, double value, int precision = AcDbDxfFiler::kDfltPrec);
  // x, y and z under the code, the code + 10 and the code + 20; x and y only for a 2D point.
  bool Point(int code, const double (&coords)[3], int precision = AcDbDxfFiler::kDfltPrec, bool twoD = false);
  void Handle(int code, Adesk::UInt64 handle);
  void Binary(int code, const unsigned char* bytes, std::size_t length);
  // One item of a memory DXF filer; ids through handleOf. False for a real or point that is not finite
  // or an item of no value type.
  bool Item(const AcDbMemoryDxfFiler::Item& item, const HandleOf& handleOf);

  // The caret-escaped UTF-8 form of a text value.
  static std::string Escape(std::u16string_view value);
  // The decimal form of a real (see the notes); empty for a value that is not finite.
  static std::string RealText(double value, int precision = AcDbDxfFiler::kDfltPrec);
  static std::string HandleText(Adesk::UInt64 handle);

 private:
  void Code(int code);

  std::string& m_out;
};

}  // namespace kvs::standin::host
