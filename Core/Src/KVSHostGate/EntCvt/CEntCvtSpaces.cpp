// Appending entities to a space (a block table record).
#include "EntCvt/CEntCvt.h"

#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"

#include <Host/AcDbSymbolTables.h>

bool AddToSpace(AcDbEntity* entity, AcDbObjectId& id, const AcDbObjectId& spaceId) {
  AcDbObject* space = nullptr;
  if (FAILED(OpenObject(space, spaceId, AcDb::kForWrite)) || !space) return false;
  bool appended = false;
  if (auto* record = AcDbBlockTableRecord::cast(space))
    appended = record->appendAcDbEntity(id, entity) == Acad::eOk;
  CloseObject(space);
  return appended;
}
