// The platform's unit text conversions: angles, lengths, areas and volumes to text and back, as the
// property palette shows and takes them.
//
// Rules of this layer:
//   - Writing gives a fixed-point number with `precision` decimals ('.' as the decimal point, '-' for a
//     negative value, no unit sign, no digit grouping). A negative precision or 255 means the default,
//     KVS_UNIT_DEFAULT_PRECISION; a precision above KVS_UNIT_MAX_PRECISION is capped there. A value that
//     rounds to zero is written without a sign. A value that is not finite gives an empty text and
//     E_INVALIDARG.
//   - Reading takes a plain decimal number: blanks around it, an optional sign, digits with at most one
//     '.', at least one digit; no exponent, unit or grouping. Anything else (and a null text, and a
//     number too large to hold) is refused with E_INVALIDARG and leaves the value as it was.
//   - Angles are in degrees both ways (the value is written and read as it stands; no wrap).
//   - The remaining arguments (the base angle and direction, the format bits, the second precision and
//     the reserved integers) are accepted and do not change the text.
// Each call is journaled to "kvtyp.units" (in tests): "<function> <value or text> <arguments...>",
// reals as %g, then the answer's text or value ("-> <text>" or "-> <value>", "-> refused").
#pragma once

#include <KT/KT.h>
#include <Windows/Types.h>

#include <cstdint>

#ifndef KVS_KVTYP_API
#define KVS_KVTYP_API __attribute__((visibility("default")))
#endif

inline constexpr std::int32_t KVS_UNIT_DEFAULT_PRECISION = 4;
inline constexpr std::int32_t KVS_UNIT_MAX_PRECISION = 15;

// An angle in degrees as text.
KVS_KVTYP_API HRESULT KvAng2Str(double angle, KvsStringW& text, double baseAngle, std::int32_t direction,
                                std::int32_t precision, std::int32_t format, std::int32_t reserved1,
                                std::int32_t reserved2, std::int32_t reserved3);
// A length, area or volume as text.
KVS_KVTYP_API HRESULT KvLin2Str(double value, KvsStringW& text, std::int32_t precision,
                                std::int32_t precision2, std::int32_t reserved1, std::int32_t reserved2,
                                std::int32_t reserved3, std::int32_t reserved4);
KVS_KVTYP_API HRESULT KvArea2Str(double value, KvsStringW& text, std::int32_t precision,
                                 std::int32_t precision2, std::int32_t reserved1, std::int32_t reserved2,
                                 std::int32_t reserved3, std::int32_t reserved4);
KVS_KVTYP_API HRESULT KvVolume2Str(double value, KvsStringW& text, std::int32_t precision,
                                   std::int32_t precision2, std::int32_t reserved1, std::int32_t reserved2,
                                   std::int32_t reserved3, std::int32_t reserved4);

// Text to an angle in degrees.
KVS_KVTYP_API HRESULT KvStr2Ang(const WCHAR* text, double& angle, double baseAngle, std::int32_t direction,
                                std::int32_t precision, std::int32_t format);
// Text to a length, area or volume.
KVS_KVTYP_API HRESULT KvStr2Lin(const WCHAR* text, double& value, std::int32_t precision,
                                std::int32_t precision2);
KVS_KVTYP_API HRESULT KvStr2Area(const WCHAR* text, double& value, std::int32_t precision,
                                 std::int32_t precision2);
KVS_KVTYP_API HRESULT KvStr2Volume(const WCHAR* text, double& value, std::int32_t precision,
                                   std::int32_t precision2);
