// The entities of referenced blocks.
#include "KVSEntity/KvDrawers.h"

namespace {

// The referencing entity's colour for a block entity coloured by block, else the block entity's own.
AcCmEntityColor BlockEntityColour(const AcDbEntity& blockEntity, const AcDbEntity* referencingEntity) {
  const AcCmEntityColor own = blockEntity.entityColor();
  return referencingEntity && own.isByBlock() ? referencingEntity->entityColor() : own;
}

AcDb::LineWeight BlockEntityLineWeight(const AcDbEntity& blockEntity, const AcDbEntity* referencingEntity) {
  const AcDb::LineWeight own = blockEntity.lineWeight();
  return referencingEntity && own == AcDb::kLnWtByBlock ? referencingEntity->lineWeight() : own;
}

// By block only when the database is known: the by-block linetype is that database's record.
AcDbObjectId BlockEntityLinetype(const AcDbEntity& blockEntity, const AcDbEntity* referencingEntity,
                                 AcDbDatabase* database) {
  const AcDbObjectId own = blockEntity.linetypeId();
  if (!referencingEntity || !database || own != database->byBlockLinetype()) return own;
  return referencingEntity->linetypeId();
}

}  // namespace

void KvDrawBlockEntity(AcGiCommonDraw* draw, AcDbEntity* blockEntity, AcDbEntity* referencingEntity,
                       AcDbDatabase* database) {
  if (!draw || !blockEntity) return;
  AcGiSubEntityTraits& traits = draw->subEntityTraits();
  traits.setTrueColor(BlockEntityColour(*blockEntity, referencingEntity));
  traits.setLineWeight(BlockEntityLineWeight(*blockEntity, referencingEntity));
  traits.setLineType(BlockEntityLinetype(*blockEntity, referencingEntity, database));
  traits.setLineTypeScale(blockEntity->linetypeScale());
  // The entity draws into this very pass (not as a nested drawable), so it keeps the traits set here
  // as its starting point.
  if (auto* world = dynamic_cast<AcGiWorldDraw*>(draw)) {
    blockEntity->worldDraw(world);
  } else if (auto* viewport = dynamic_cast<AcGiViewportDraw*>(draw)) {
    blockEntity->viewportDraw(viewport);
  }
}
