// The association container the adapter attaches, through a replaceable body.
#include "Dimensions/KvDimensionPieces.h"

namespace {
HRESULT AttachDefault(AcDbDimension*, IKvObject*, const WCHAR*, bool) { return S_OK; }
DimAssocAttachHook gAttachHook = &AttachDefault;
}  // namespace

HRESULT KvAttachDimAssociations(AcDbDimension* pDim, IKvObject* adapter, const WCHAR* entry, bool create) {
  return gAttachHook(pDim, adapter, entry, create);
}

DimAssocAttachHook SetDimAssocAttachHook(DimAssocAttachHook hook) {
  const DimAssocAttachHook previous = gAttachHook;
  gAttachHook = hook ? hook : &AttachDefault;
  return previous;
}
