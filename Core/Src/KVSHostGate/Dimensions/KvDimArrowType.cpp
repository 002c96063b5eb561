// Arrow kinds of a host dimension's arrowheads and the arrow block name of a kind.
#include "Dimensions/KvDimArrowType.h"

#include "KVSHostGate/KvArrowTypes.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDbDimensions.h>
#include <Host/AcDbSolid.h>
#include <Host/AcDbSymbolTables.h>

namespace {

constexpr std::int32_t kClosedFilled = 1;
constexpr std::int32_t kOblique = 3;
constexpr std::int32_t kClosedBlank = 10;
// The block that stands for the closed filled arrow where the style's own arrow would otherwise show.
constexpr const WCHAR* kArrowBlock = u"_KvsArrow";
// The product whose dimensions fall back to the oblique stroke.
constexpr std::int32_t kObliqueProduct = 2;

DimArrowBlockNameHook gArrowBlockName = &KvGetDimArrowBlockNameDefault;

// The block of the side's arrowhead as the variables give it (DIMSAH chooses DIMBLK1/DIMBLK2 or DIMBLK).
template <class Variables>
AcDbObjectId SideBlock(const Variables& variables, int side) {
  if (!variables.dimsah()) return variables.dimblk();
  return side == 0 ? variables.dimblk1() : variables.dimblk2();
}

// True when the dimension's style record reads and its own DIMBLK is of kind 1, or when it cannot be
// read: the host's closed filled arrow then needs no block of its own.
bool StyleUsesClosedFilled(const AcDbDimension* pDim) {
  if (!pDim) return true;
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, pDim->dimensionStyle(), AcDb::kForRead) != Acad::eOk) return true;
  const AcDbDimStyleTableRecord* style = AcDbDimStyleTableRecord::cast(object);
  const AcDbObjectId styleBlock = style ? style->dimblk() : AcDbObjectId();
  object->close();
  return !style || KvGetArrowTypeByBlockId(styleBlock) == kClosedFilled;
}

// Adds the arrow block to the table (open for write): one solid, a filled arrowhead of length 1
// pointing along +X, coloured by block.
void MakeArrowBlock(AcDbBlockTable* table) {
  auto* record = new AcDbBlockTableRecord;
  (void)record->setName(kArrowBlock);  // a constant
  AcDbObjectId recordId;
  const Acad::ErrorStatus added = table->add(recordId, record);
  if (added != Acad::eOk) {
    delete record;
    LOGERR(E_FAIL);
    return;
  }
  const AcGePoint3d last(-1.0, -0.166666667, 0.0);
  auto* solid = new AcDbSolid(AcGePoint3d(0.0, 0.0, 0.0), AcGePoint3d(-1.0, 0.166666667, 0.0), last, last);
  (void)solid->setColorIndex(0);  // by block, a constant
  if (record->appendAcDbEntity(solid) == Acad::eOk) {
    solid->close();
  } else {
    delete solid;
    LOGERR(E_FAIL);
  }
  record->close();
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

KvsStringW KvGetDimArrowBlockNameDefault(const AcDbDimension* pDim, std::int32_t kind) {
  if (kind != kClosedFilled || StyleUsesClosedFilled(pDim)) return KvGetArrowName(kind);

  AcDbDatabase* database = pDim->database();
  if (!database) database = acdbHostApplicationServices()->workingDatabase();
  AcDbBlockTable* table = nullptr;
  if (!database || database->getBlockTable(table, AcDb::kForRead) != Acad::eOk || !table)
    return KvGetArrowName(kClosedBlank);
  if (!table->has(kArrowBlock)) {
    // A table another reader holds, or a drawing not locked for write, gets no block; the name is
    // answered all the same.
    const Acad::ErrorStatus upgraded = table->upgradeOpen();
    if (upgraded == Acad::eOk)
      MakeArrowBlock(table);
    else
      LOGERR(E_ACCESSDENIED);
  }
  table->close();
  return KvsStringW(kArrowBlock);
}

DimArrowBlockNameHook SetDimArrowBlockNameHook(DimArrowBlockNameHook hook) {
  const DimArrowBlockNameHook previous = gArrowBlockName;
  gArrowBlockName = hook ? hook : &KvGetDimArrowBlockNameDefault;
  return previous;
}
