// Reals to 32-bit integers without undefined conversions.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// The integer part of the real, saturated at the 32-bit range; NaN gives 0.
inline std::int32_t KvRealToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// The integer part of the real, saturated at the 64-bit range; NaN gives 0.
inline std::int64_t KvRealToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}
