// One-dimensional SAFEARRAYs: a descriptor followed by its elements in one heap block, the element
// kind kept just before the descriptor (as Windows keeps it).
#include <Windows/Com.h>
#include <Windows/SafeArray.h>

#include "com/ComMemory.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

struct Block {
  VARTYPE kind;
  SAFEARRAY array;
};

Block* BlockOf(SAFEARRAY* array) {
  return reinterpret_cast<Block*>(reinterpret_cast<char*>(array) - offsetof(Block, array));
}

ULONG ElementSize(VARTYPE kind) {
  switch (kind) {
    case VT_UNKNOWN: return sizeof(IUnknown*);
    case VT_DISPATCH: return sizeof(IDispatch*);
    case VT_BSTR: return sizeof(BSTR);
    case VT_I4: return sizeof(LONG);
    case VT_R8: return sizeof(double);
    case VT_BOOL: return sizeof(VARIANT_BOOL);
    default: return 0;
  }
}

USHORT Features(VARTYPE kind) {
  switch (kind) {
    case VT_UNKNOWN: return FADF_HAVEVARTYPE | FADF_UNKNOWN;
    case VT_DISPATCH: return FADF_HAVEVARTYPE | FADF_DISPATCH;
    case VT_BSTR: return FADF_HAVEVARTYPE | FADF_BSTR;
    default: return FADF_HAVEVARTYPE;
  }
}

bool HoldsInterfaces(const SAFEARRAY* array) { return array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH); }

char* ElementAt(SAFEARRAY* array, ULONG offset) {
  return static_cast<char*>(array->pvData) + std::size_t{offset} * array->cbElements;
}

// The offset of the index from the lower bound; false outside the bounds.
bool OffsetOf(SAFEARRAY* array, const LONG* indices, ULONG& offset) {
  const std::int64_t at = std::int64_t{indices[0]} - array->rgsabound[0].lLbound;
  if (at < 0 || at >= std::int64_t{array->rgsabound[0].cElements}) return false;
  offset = static_cast<ULONG>(at);
  return true;
}

// Frees or releases what one element owns and zeroes it.
void ClearElement(SAFEARRAY* array, char* element) {
  if (HoldsInterfaces(array)) {
    IUnknown* held = nullptr;
    std::memcpy(&held, element, sizeof held);
    if (held) held->Release();
  } else if (array->fFeatures & FADF_BSTR) {
    BSTR text = nullptr;
    std::memcpy(&text, element, sizeof text);
    SysFreeString(text);
  }
  std::memset(element, 0, array->cbElements);
}

// Copies the value at source into target as a VARIANT copy would; target holds nothing before.
HRESULT CopyElement(SAFEARRAY* array, const void* source, void* target) {
  if (HoldsInterfaces(array)) {
    IUnknown* held = nullptr;
    std::memcpy(&held, source, sizeof held);
    if (held) held->AddRef();
    std::memcpy(target, &held, sizeof held);
  } else if (array->fFeatures & FADF_BSTR) {
    BSTR text = nullptr;
    std::memcpy(&text, source, sizeof text);
    BSTR copy = nullptr;
    if (text && !(copy = SysAllocStringLen(text, SysStringLen(text)))) return E_OUTOFMEMORY;
    std::memcpy(target, &copy, sizeof copy);
  } else {
    std::memcpy(target, source, array->cbElements);
  }
  return S_OK;
}

}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE kind, LONG lowerBound, ULONG count) {
  const ULONG size = ElementSize(kind);
  if (!size) return nullptr;
  if (std::int64_t{lowerBound} + count - 1 > std::numeric_limits<LONG>::max()) return nullptr;
  if (count > (std::numeric_limits<std::size_t>::max() - sizeof(Block)) / size) return nullptr;
  const std::size_t dataBytes = std::size_t{count} * size;
  void* memory = std::calloc(1, sizeof(Block) + dataBytes);
  if (!memory) return nullptr;
  Block* block = new (memory) Block{};
  block->kind = kind;
  SAFEARRAY* array = &block->array;
  array->cDims = 1;
  array->fFeatures = Features(kind);
  array->cbElements = size;
  array->cLocks = 0;
  array->pvData = reinterpret_cast<char*>(block) + sizeof(Block);
  array->rgsabound[0] = SAFEARRAYBOUND{count, lowerBound};
  kvs::standin::com::TrackArray(array);
  return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  if (array->cLocks) return DISP_E_ARRAYISLOCKED;
  for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) ClearElement(array, ElementAt(array, i));
  kvs::standin::com::ForgetArray(array);
  Block* block = BlockOf(array);
  block->~Block();
  std::free(block);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
  if (!array || !copy) return E_INVALIDARG;
  *copy = SafeArrayCreateVector(BlockOf(array)->kind, array->rgsabound[0].lLbound, array->rgsabound[0].cElements);
  if (!*copy) return E_OUTOFMEMORY;
  for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) {
    if (FAILED(CopyElement(array, ElementAt(array, i), ElementAt(*copy, i)))) {
      SafeArrayDestroy(*copy);
      *copy = nullptr;
      return E_OUTOFMEMORY;
    }
  }
  return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* kind) {
  if (!array || !kind) return E_INVALIDARG;
  *kind = BlockOf(array)->kind;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  *bound = array->rgsabound[0].lLbound;
  return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
  if (!array || !bound) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  // Creation keeps lower + count - 1 within LONG; an empty array at the lowest bound is the one case below it.
  const std::int64_t upper = std::int64_t{array->rgsabound[0].lLbound} + array->rgsabound[0].cElements - 1;
  *bound = upper < std::numeric_limits<LONG>::min() ? std::numeric_limits<LONG>::max() : static_cast<LONG>(upper);
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  ++array->cLocks;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  if (!array->cLocks) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* element) {
  if (!array || !indices || !element) return E_INVALIDARG;
  ULONG offset = 0;
  if (!OffsetOf(array, indices, offset)) return DISP_E_BADINDEX;
  return CopyElement(array, ElementAt(array, offset), element);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* element) {
  if (!array || !indices) return E_INVALIDARG;
  ULONG offset = 0;
  if (!OffsetOf(array, indices, offset)) return DISP_E_BADINDEX;
  // Interfaces and strings come as the value itself; other kinds by address.
  const bool byValue = HoldsInterfaces(array) || (array->fFeatures & FADF_BSTR);
  if (!byValue && !element) return E_INVALIDARG;
  char staged[sizeof(double)] = {};
  const HRESULT copied = CopyElement(array, byValue ? static_cast<const void*>(&element) : element, staged);
  if (FAILED(copied)) return copied;
  ClearElement(array, ElementAt(array, offset));
  std::memcpy(ElementAt(array, offset), staged, array->cbElements);
  return S_OK;
}
