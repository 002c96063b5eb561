// Character rules shared by the KT strings and settings: white space and the leading integer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace kvs::standin::kt {

template <class Char>
constexpr bool IsSpace(Char ch) {
  return ch == Char(' ') || (ch >= Char('\t') && ch <= Char('\r'));
}

// The leading signed decimal of the first `length` units after white space, saturated at the 32-bit
// range; nullopt when no digit follows.
template <class Char>
std::optional<std::int32_t> ParseLeadingInt(const Char* text, std::size_t length) {
  const Char* end = text + length;
  while (text != end && IsSpace(*text)) ++text;
  const bool negative = text != end && *text == Char('-');
  if (text != end && (*text == Char('-') || *text == Char('+'))) ++text;
  auto isDigit = [](Char ch) { return ch >= Char('0') && ch <= Char('9'); };
  if (text == end || !isDigit(*text)) return std::nullopt;
  const std::int64_t limit = negative ? -std::int64_t(std::numeric_limits<std::int32_t>::min())
                                      : std::int64_t(std::numeric_limits<std::int32_t>::max());
  std::int64_t value = 0;
  for (; text != end && isDigit(*text); ++text) value = std::min(limit, value * 10 + (*text - Char('0')));
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace kvs::standin::kt
