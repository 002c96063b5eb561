// The association container the adapter attaches, through a replaceable body.
#include "Dimensions/KvDimensionPieces.h"

#include "Dimensions/KvDbContainer2.h"

namespace {

DimAssocAttachHook gAttachHook = &KvAttachDimAssocContainer;

}  // namespace

HRESULT KvAttachDimAssociations(AcDbDimension* pDim, IKvObject* adapter, const WCHAR* entry, bool create) {
  return gAttachHook(pDim, adapter, entry, create);
}

DimAssocAttachHook SetDimAssocAttachHook(DimAssocAttachHook hook) {
  const DimAssocAttachHook previous = gAttachHook;
  gAttachHook = hook ? hook : &KvAttachDimAssocContainer;
  return previous;
}
