// The text form of DXF groups: each group a code line and a value line, in UTF-8.
#include "dxf/DxfEncoder.h"

#include <Windows/Strings.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kvs::standin::host {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace

std::string DxfEncoder::Escape(std::u16string_view value) {
  std::u16string escaped;
  escaped.reserve(value.size());
  for (const char16_t c : value) {
    if (c < 0x20) {
      escaped += u'^';
      escaped += static_cast<char16_t>(c + 0x40);
    } else if (c == u'^') {
      escaped += u"^ ";
    } else {
      escaped += c;
    }
  }
  return kvs::standin::ToUtf8(escaped);
}

std::string DxfEncoder::RealText(double value, int precision) {
  if (!std::isfinite(value)) return {};
  char buffer[64];
  std::size_t length = 0;
  if (precision > 0) {
    const int written = std::snprintf(buffer, sizeof buffer, "%.*g", precision > 17 ? 17 : precision, value);
    length = written > 0 ? static_cast<std::size_t>(written) : 0;
  } else {
    length = static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, value).ptr - buffer);
  }
  std::string text(buffer, length);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string DxfEncoder::HandleText(Adesk::UInt64 handle) {
  if (handle == 0) return "0";
  std::string text;
  for (; handle; handle >>= 4) text.insert(text.begin(), kHexDigits[handle & 0xF]);
  return text;
}

void DxfEncoder::Code(int code) {
  char buffer[16];
  const int written = std::snprintf(buffer, sizeof buffer, "%3d\n", code);
  m_out.append(buffer, static_cast<std::size_t>(written));
}

void DxfEncoder::Text(int code, std::u16string_view value) {
  Code(code);
  m_out += Escape(value);
  m_out += '\n';
}

void DxfEncoder::Ascii(int code, std::string_view value) {
  Code(code);
  m_out += value;
  m_out += '\n';
}

void DxfEncoder::Integer(int code, std::int64_t value) { Ascii(code, std::to_string(value)); }

bool DxfEncoder::Real(int code, double value, int precision) {
  const std::string text = RealText(value, precision);
  if (text.empty()) return false;
  Ascii(code, text);
  return true;
}

bool DxfEncoder::Point(int code, const double (&coords)[3], int precision, bool twoD) {
  const int axes = twoD ? 2 : 3;
  for (int axis = 0; axis < axes; ++axis)
    if (!std::isfinite(coords[axis])) return false;
  for (int axis = 0; axis < axes; ++axis) Real(code + 10 * axis, coords[axis], precision);
  return true;
}

void DxfEncoder::Handle(int code, Adesk::UInt64 handle) { Ascii(code, HandleText(handle)); }

void DxfEncoder::Binary(int code, const unsigned char* bytes, std::size_t length) {
  Code(code);
  for (std::size_t i = 0; i < length; ++i) {
    m_out += kHexDigits[bytes[i] >> 4];
    m_out += kHexDigits[bytes[i] & 0xF];
  }
  m_out += '\n';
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
