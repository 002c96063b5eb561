// The gaps of a platform dimension cut into the lines and arcs of its host dimension's block.
#include "Dimensions/KvDimensionPieces.h"

#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>

HRESULT KvApplyDimensionGaps(AcDbDimension* pDim, const KvDimensionData* data) {
  if (!pDim || !data) return E_INVALIDARG;
  return data->gaps.GetSize() ? E_NOTIMPL : S_FALSE;
}

bool KvCutDimensionGaps(std::int32_t, AcDbCurve*, KvsArray<KvDimGap>&, AcDbBlockTableRecord*, const KvsEntityGeometry&,
                        const AcGeMatrix3d&) {
  return false;
}
