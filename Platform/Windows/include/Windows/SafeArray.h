// One-dimensional SAFEARRAYs with a lower bound: what automation and the property palette pass
// (arrays of interfaces above all).
//
// Implementation notes: element kinds VT_UNKNOWN, VT_DISPATCH, VT_BSTR, VT_I4, VT_R8 and VT_BOOL. The
// elements follow the descriptor in one heap block, zero-filled at creation. Raw access through
// SafeArrayAccessData adds and takes no reference; SafeArrayGetElement and SafeArrayPutElement copy as
// a VARIANT would (a new string, one more reference). Destroying releases each non-null interface once
// and frees each string.
#pragma once

#include <Windows/Types.h>
#include <Windows/Variant.h>

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  LPVOID pvData;
  SAFEARRAYBOUND rgsabound[1];
};

// fFeatures: what the elements are.
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;

inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MakeHResult(0x8002000Du);

// A new array of count zeroed elements of the kind, indexed from lowerBound; null for another kind,
// when lowerBound + count overflows the index range, or when memory runs out.
KVS_WINDOWS_API SAFEARRAY* SafeArrayCreateVector(VARTYPE kind, LONG lowerBound, ULONG count);
// Destroys the array and what its elements own; null answers S_OK. DISP_E_ARRAYISLOCKED (nothing
// freed) while its data is accessed.
KVS_WINDOWS_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
// A new array with copies of the elements (E_INVALIDARG for a null argument; E_OUTOFMEMORY, out null).
KVS_WINDOWS_API HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);
// The element kind; E_INVALIDARG for a null argument.
KVS_WINDOWS_API HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* kind);
// The bounds of dimension 1 (the upper bound is lower - 1 for an empty array). E_INVALIDARG for a null
// argument, DISP_E_BADINDEX for another dimension.
KVS_WINDOWS_API HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
KVS_WINDOWS_API HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);
KVS_WINDOWS_API UINT SafeArrayGetDim(SAFEARRAY* array);
// Locks the array and gives its raw elements; every access is balanced by one UnaccessData
// (E_UNEXPECTED when the array is not accessed).
KVS_WINDOWS_API HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
KVS_WINDOWS_API HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// A copy of the element at indices[0] into *element (an interface gains a reference, a string is
// copied). DISP_E_BADINDEX outside the bounds; E_INVALIDARG for a null argument.
KVS_WINDOWS_API HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* element);
// Stores a copy of *element at indices[0], releasing or freeing what was there. For interfaces and
// strings, element is the interface or string itself (not its address), as Windows takes it.
KVS_WINDOWS_API HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* element);
