// BSTR and VARIANT: allocation, clearing, copying and the conversions automation callers need.
#include <Windows/Variant.h>

#include <Windows/Com.h>
#include <Windows/SafeArray.h>
#include <Windows/Strings.h>

#include "com/ComMemory.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The block behind a BSTR: the byte count, then the units and a terminator.
constexpr std::size_t kPrefix = sizeof(std::uint32_t);

std::uint32_t& ByteCount(BSTR text) {
  return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

bool KnownKind(VARTYPE kind) {
  switch (kind) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_UI1:
    case VT_I2:
    case VT_UI2:
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_USERDEFINED:
    case VT_ARRAY | VT_UNKNOWN:
    case VT_ARRAY | VT_BSTR:
      return true;
    default:
      return false;
  }
}

// The interface a value holds a reference on, or null.
IUnknown* InterfaceOf(const VARIANT& value) {
  if (value.vt == VT_UNKNOWN) return value.punkVal;
  if (value.vt == VT_DISPATCH) return value.pdispVal;
  return nullptr;
}

bool IntegerKind(VARTYPE kind) { return kind == VT_I2 || kind == VT_I4 || kind == VT_INT || kind == VT_BOOL; }

LONG IntegerOf(const VARIANT& value) {
  switch (value.vt) {
    case VT_I2: return value.iVal;
    case VT_BOOL: return value.boolVal;
    case VT_INT: return value.intVal;
    default: return value.lVal;
  }
}

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

// An optionally signed decimal with blanks around it.
HRESULT ParseInteger(BSTR text, LONG& result) {
  const UINT length = SysStringLen(text);
  UINT at = 0;
  while (at < length && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < length && (text[at] == u'-' || text[at] == u'+')) negative = text[at++] == u'-';
  const UINT digitsStart = at;
  std::int64_t magnitude = 0;
  bool overflow = false;
  for (; at < length && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    magnitude = magnitude * 10 + (text[at] - u'0');
    if (magnitude > std::int64_t{1} << 31) {
      overflow = true;
      magnitude = std::int64_t{1} << 31;
    }
  }
  if (at == digitsStart) return DISP_E_TYPEMISMATCH;
  while (at < length && IsBlank(text[at])) ++at;
  if (at != length) return DISP_E_TYPEMISMATCH;
  const std::int64_t signedValue = negative ? -magnitude : magnitude;
  if (overflow || signedValue > std::numeric_limits<LONG>::max() || signedValue < std::numeric_limits<LONG>::min())
    return DISP_E_OVERFLOW;
  result = static_cast<LONG>(signedValue);
  return S_OK;
}

// Half to even, as the platform's conversions round; the range is checked before the cast.
HRESULT RoundReal(double real, LONG& result) {
  if (std::isnan(real)) return DISP_E_TYPEMISMATCH;
  const double rounded = std::nearbyint(real);
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return DISP_E_OVERFLOW;
  result = static_cast<LONG>(rounded);
  return S_OK;
}

}  // namespace

BSTR SysAllocString(LPCWSTR text) {
  if (!text) return nullptr;
  std::size_t length = 0;
  while (text[length]) ++length;
  if (length > std::numeric_limits<UINT>::max()) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(LPCWSTR text, UINT length) {
  if (length > (std::numeric_limits<std::uint32_t>::max() - kPrefix) / sizeof(WCHAR) - 1) return nullptr;
  const std::size_t bytes = std::size_t{length} * sizeof(WCHAR);
  char* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(WCHAR)));
  if (!block) return nullptr;
  BSTR result = reinterpret_cast<BSTR>(block + kPrefix);
  ByteCount(result) = static_cast<std::uint32_t>(bytes);
  if (text) std::memcpy(result, text, bytes);
  else std::memset(result, 0, bytes);
  result[length] = 0;
  kvs::standin::com::TrackString(result);
  return result;
}

void SysFreeString(BSTR text) {
  if (!text) return;
  kvs::standin::com::ForgetString(text);
  std::free(reinterpret_cast<char*>(text) - kPrefix);
}

UINT SysStringLen(BSTR text) { return text ? ByteCount(text) / sizeof(WCHAR) : 0; }

void VariantInit(VARIANT* value) {
  if (!value) return;
  value->vt = VT_EMPTY;
  value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
  value->dblVal = 0;
}

HRESULT VariantClear(VARIANT* value) {
  if (!value) return E_INVALIDARG;
  if (!KnownKind(value->vt)) return DISP_E_BADVARTYPE;
  if (value->vt & VT_ARRAY) {
    const HRESULT destroyed = SafeArrayDestroy(value->parray);
    if (FAILED(destroyed)) return destroyed;
  }
  if (value->vt == VT_BSTR) SysFreeString(value->bstrVal);
  if (IUnknown* held = InterfaceOf(*value)) held->Release();
  VariantInit(value);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* target, const VARIANT* source) {
  if (!target || !source) return E_INVALIDARG;
  if (!KnownKind(source->vt)) return DISP_E_BADVARTYPE;
  if (target == source) return S_OK;
  VARIANT copy = *source;
  if (source->vt == VT_BSTR && source->bstrVal) {
    copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
    if (!copy.bstrVal) {
      VariantClear(target);
      return E_OUTOFMEMORY;
    }
  }
  if ((source->vt & VT_ARRAY) && source->parray) {
    const HRESULT copied = SafeArrayCopy(source->parray, &copy.parray);
    if (FAILED(copied)) {
      VariantClear(target);
      return copied;
    }
  }
  if (IUnknown* held = InterfaceOf(*source)) held->AddRef();
  const HRESULT cleared = VariantClear(target);
  if (FAILED(cleared)) {
    VariantClear(&copy);
    return cleared;
  }
  *target = copy;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* target, const VARIANT* source, USHORT /*flags*/, VARTYPE kind) {
  if (!target || !source) return E_INVALIDARG;
  if (kind == source->vt) return VariantCopy(target, source);
  VARIANT result;
  VariantInit(&result);
  result.vt = kind;
  if (kind == VT_I4) {
    HRESULT status = S_OK;
    if (IntegerKind(source->vt)) result.lVal = IntegerOf(*source);
    else if (source->vt == VT_R8) status = RoundReal(source->dblVal, result.lVal);
    else if (source->vt == VT_BSTR) status = ParseInteger(source->bstrVal, result.lVal);
    else status = DISP_E_TYPEMISMATCH;
    if (FAILED(status)) return status;
  } else if (kind == VT_BSTR) {
    std::u16string text;
    if (source->vt == VT_BOOL) text = source->boolVal ? u"True" : u"False";
    else if (IntegerKind(source->vt)) for (char c : std::to_string(IntegerOf(*source))) text += static_cast<char16_t>(c);
    else return DISP_E_TYPEMISMATCH;
    result.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!result.bstrVal) return E_OUTOFMEMORY;
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  if (target != source) {
    const HRESULT cleared = VariantClear(target);
    if (FAILED(cleared)) {
      VariantClear(&result);
      return cleared;
    }
  } else {
    VariantClear(target);
  }
  *target = result;
  return S_OK;
}
