// Arrow kinds of a host dimension's arrowheads and the arrow block name of a kind.
#include "Dimensions/KvDimArrowType.h"

#include "KVSHostGate/KvArrowTypes.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSymbolTables.h>

namespace {

constexpr std::int32_t kClosedFilled = 1;
constexpr std::int32_t kOblique = 3;
// The product whose dimensions fall back to the oblique stroke.
constexpr std::int32_t kObliqueProduct = 2;

DimArrowBlockNameHook gArrowBlockName = &KvGetDimArrowBlockNameDefault;

// The block of the side's arrowhead as the variables give it (DIMSAH chooses DIMBLK1/DIMBLK2 or DIMBLK).
template <class Variables>
AcDbObjectId SideBlock(const Variables& variables, int side) {
  if (!variables.dimsah()) return variables.dimblk();
  return side == 0 ? variables.dimblk1() : variables.dimblk2();
}

}  // namespace

std::int32_t KvGetDimArrowType(const AcDbDimension* pDim, int side) {
  if (!pDim) return kClosedFilled;
  const AcDbObjectId block = SideBlock(*pDim, side);
  if (!block.isNull()) return KvGetArrowTypeByBlockId(block);

  AcDbObject* object = nullptr;
  const AcDbDimStyleTableRecord* style = nullptr;
  if (acdbOpenObject(object, pDim->dimensionStyle(), AcDb::kForRead) == Acad::eOk)
    style = AcDbDimStyleTableRecord::cast(object);
  if (!style) {
    if (object) object->close();
    const bool oblique = gpKvContext && gpKvContext->GetProductCode() == kObliqueProduct;
    return oblique ? kOblique : kClosedFilled;
  }
  const AcDbObjectId styleBlock = SideBlock(*style, side);
  object->close();
  return styleBlock.isNull() ? kClosedFilled : KvGetArrowTypeByBlockId(styleBlock);
}

KvsStringW KvGetDimArrowBlockName(const AcDbDimension* pDim, std::int32_t kind) { return gArrowBlockName(pDim, kind); }

KvsStringW KvGetDimArrowBlockNameDefault(const AcDbDimension*, std::int32_t kind) { return KvGetArrowName(kind); }

DimArrowBlockNameHook SetDimArrowBlockNameHook(DimArrowBlockNameHook hook) {
  const DimArrowBlockNameHook previous = gArrowBlockName;
  gArrowBlockName = hook ? hook : &KvGetDimArrowBlockNameDefault;
  return previous;
}
