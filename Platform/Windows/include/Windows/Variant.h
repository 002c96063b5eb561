// Automation strings and values: BSTR (length-prefixed UTF-16) and VARIANT with the kinds the system
// passes through automation calls (integers, reals, booleans, strings, interfaces).
//
// Implementation notes: a BSTR points at its first unit; the 32-bit length in bytes sits just before
// it and a terminating zero after the text, so a BSTR reads as a plain wide string too. A null BSTR is
// the empty string everywhere. Strings live on the process heap (LeakSanitizer sees a lost one).
#pragma once

#include <Windows/Types.h>

#include <cstdint>

struct IUnknown;

using BSTR = WCHAR*;
using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

inline constexpr HRESULT DISP_E_BADVARTYPE = MakeHResult(0x80020008u);
inline constexpr HRESULT DISP_E_OVERFLOW = MakeHResult(0x8002000Au);

// A new string holding text up to its terminator; null for a null text or when memory runs out.
KVS_WINDOWS_API BSTR SysAllocString(LPCWSTR text);
// A new string of length units copied from text (null text: zero-filled units); null when memory runs
// out or the length does not fit the 32-bit byte count.
KVS_WINDOWS_API BSTR SysAllocStringLen(LPCWSTR text, UINT length);
// Frees a string made by the functions above; null is accepted.
KVS_WINDOWS_API void SysFreeString(BSTR text);
// The length in units (0 for null); embedded zeros count.
KVS_WINDOWS_API UINT SysStringLen(BSTR text);

// The kinds a VARIANT holds.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_INT = 22,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    SHORT iVal;
    LONG lVal;
    INT intVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
  };
};
static_assert(sizeof(VARIANT) == 16);
using VARIANTARG = VARIANT;

// Empties the value without freeing anything (VT_EMPTY).
KVS_WINDOWS_API void VariantInit(VARIANT* value);
// Frees what the value owns (its string, its interface reference) and empties it. E_INVALIDARG for a
// null value; DISP_E_BADVARTYPE, value untouched, for a kind not listed above.
KVS_WINDOWS_API HRESULT VariantClear(VARIANT* value);
// Clears target, then makes it a deep copy of source (a new string, one more interface reference).
// E_INVALIDARG for a null argument; E_OUTOFMEMORY (target empty) when the string cannot be made.
KVS_WINDOWS_API HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// Converts source into target as kind (target may be source). Supported targets: VT_I4 from every
// integer kind, VT_BOOL (-1/0), VT_R8 (rounded half to even; out of range: DISP_E_OVERFLOW, NaN:
// DISP_E_TYPEMISMATCH) and VT_BSTR (an optionally signed decimal, blanks around it allowed; otherwise
// DISP_E_TYPEMISMATCH, out of range DISP_E_OVERFLOW); VT_BSTR from every integer kind, VT_BOOL
// ("True"/"False") and VT_BSTR. Any other pair answers DISP_E_TYPEMISMATCH. On failure target is left
// as it was. flags: 0 (others are ignored).
KVS_WINDOWS_API HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE kind);
