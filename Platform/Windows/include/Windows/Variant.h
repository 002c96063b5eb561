// Automation strings and values: BSTR (length-prefixed UTF-16) and VARIANT with the kinds the system
// passes through automation calls and the property palette (integers, reals, booleans, strings,
// interfaces, the palette's user-defined value kind, arrays of interfaces and arrays of strings).
//
// Implementation notes: a BSTR points at its first unit; the 32-bit length in bytes sits just before
// it and a terminating zero after the text, so a BSTR reads as a plain wide string too. A null BSTR is
// the empty string everywhere. Strings live on the process heap (LeakSanitizer sees a lost one). A
// narrow text becomes a BSTR by MultiByteToWideChar (CP_ACP) into SysAllocStringLen.
#pragma once

#include <Windows/Types.h>

#include <cstdint>

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

using BSTR = WCHAR*;
using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
using DISPID = LONG;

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

// The kinds a VARIANT holds. VT_USERDEFINED is the palette's value kind of the host's own editors
// (colour, lineweight, layer): its value is the integer in lVal, owned by nobody. VT_ARRAY is a flag:
// VT_ARRAY | VT_UNKNOWN and VT_ARRAY | VT_BSTR hold a one-dimensional SAFEARRAY of interfaces or of
// strings in parray. The 8-bit and unsigned integer kinds are held and copied, never converted.
enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_INT = 22,
  VT_UINT = 23,
  VT_USERDEFINED = 29,
  VT_ARRAY = 0x2000,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    CHAR cVal;
    BYTE bVal;
    SHORT iVal;
    USHORT uiVal;
    LONG lVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
  };
};
static_assert(sizeof(VARIANT) == 16);
using VARIANTARG = VARIANT;

// Empties the value without freeing anything (VT_EMPTY).
KVS_WINDOWS_API void VariantInit(VARIANT* value);
// Frees what the value owns (its string, its interface reference, its array with its elements) and
// empties it. E_INVALIDARG for a null value; DISP_E_BADVARTYPE, value untouched, for a kind not listed
// above (of arrays only VT_ARRAY | VT_UNKNOWN and VT_ARRAY | VT_BSTR); an array still accessed answers its
// destruction's failure and stays held.
KVS_WINDOWS_API HRESULT VariantClear(VARIANT* value);
// Clears target, then makes it a deep copy of source (a new string, one more interface reference, a
// new array whose elements each gain a reference); the kind is never changed (VT_R4 stays VT_R4).
// E_INVALIDARG for a null argument; E_OUTOFMEMORY (target empty) when the copy cannot be made.
KVS_WINDOWS_API HRESULT VariantCopy(VARIANT* target, const VARIANT* source);
// Converts source into target as kind (target may be source). Supported targets: VT_I4 from every
// integer kind, VT_BOOL (-1/0), VT_R8 (rounded half to even; out of range: DISP_E_OVERFLOW, NaN:
// DISP_E_TYPEMISMATCH) and VT_BSTR (an optionally signed decimal, blanks around it allowed; otherwise
// DISP_E_TYPEMISMATCH, out of range DISP_E_OVERFLOW); VT_BSTR from every integer kind, VT_BOOL
// ("True"/"False") and VT_BSTR. Any other pair answers DISP_E_TYPEMISMATCH. On failure target is left
// as it was. flags: 0 (others are ignored).
KVS_WINDOWS_API HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT flags, VARTYPE kind);
