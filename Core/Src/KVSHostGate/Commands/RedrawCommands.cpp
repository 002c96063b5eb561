// The redraw and test commands.
#include "Commands/RedrawCommands.h"

#include "Commands/OwnCommands.h"
#include "Documents/DocumentLock.h"
#include "KVSHostGate/KvDimStyles.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypObjMaintenance.h>
#include <KvsDebug.h>

#include "GateUtils/CurrentSpace.h"

#include <Host/AcDb.h>
#include <Host/AcDb3dSolid.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbDimensions.h>
#include <Host/AcDbRegion.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>

#include <memory>
#include <vector>

namespace {

// "testSolid": a circle's first region extruded into a solid in the current space; the circle and the
// regions are the command's own and deleted, the solid too unless the drawing took it. A solid the
// extrusion could not build is not appended.
void RunTestSolid(void*) {
  const std::unique_ptr<AcDbCircle> circle(new AcDbCircle(AcGePoint3d(100, 100, 0), AcGeVector3d::kZAxis, 50));
  AcDbVoidPtrArray curves, regions;
  curves.append(circle.get());
  const Acad::ErrorStatus made = AcDbRegion::createFromCurves(curves, regions);
  std::vector<std::unique_ptr<AcDbRegion>> owned;
  for (int i = 0; i < regions.length(); ++i) owned.emplace_back(static_cast<AcDbRegion*>(regions[i]));
  if (made != Acad::eOk || owned.empty()) return;
  auto solid = std::make_unique<AcDb3dSolid>();
  if (solid->extrude(owned.front().get(), 100.0, 0.0) != Acad::eOk) return;
  AcDbObjectId id;
  if (AppendToCurrentSpaceLocked(solid.get(), id) == Acad::eOk) solid.release();  // closed, the drawing's
}

// Appends the ids of the record's host dimensions.
void CollectDimensions(AcDbBlockTableRecord* record, AcDbObjectIdArray& ids) {
  AcDbBlockTableRecordIterator* raw = nullptr;
  if (record->newIterator(raw) != Acad::eOk || !raw) return;
  const std::unique_ptr<AcDbBlockTableRecordIterator> it(raw);
  for (; !it->done(); it->step()) {
    AcDbEntity* entity = nullptr;
    if (it->getEntity(entity, AcDb::kForRead) != Acad::eOk || !entity) continue;
    if (AcDbDimension::cast(entity)) ids.append(entity->objectId());
    entity->close();
  }
}

// The host dimensions of every block record of the database that is not dependent on an external
// reference.
AcDbObjectIdArray DimensionsOf(AcDbDatabase* database) {
  AcDbObjectIdArray ids;
  AcDbBlockTable* table = nullptr;
  if (database->getBlockTable(table, AcDb::kForRead) != Acad::eOk || !table) return ids;
  AcDbBlockTableIterator* raw = nullptr;
  const bool iterated = table->newIterator(raw) == Acad::eOk && raw;
  table->close();
  if (!iterated) return ids;
  const std::unique_ptr<AcDbBlockTableIterator> it(raw);
  for (; !it->done(); it->step()) {
    AcDbBlockTableRecord* record = nullptr;
    if (it->getRecord(record, AcDb::kForRead) != Acad::eOk || !record) continue;
    if (!record->isDependent()) CollectDimensions(record, ids);
    record->close();
  }
  return ids;
}

}  // namespace

void KvRegenCommand(void*) {
  if (AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase()) {
    // The command runs in the session's context, where the host holds no lock on the drawing: without
    // one, every open for write would be refused and no dimension regenerated.
    const CDocumentLock lock(database);
    LOGERRIF(lock.lockStatus() != Acad::eOk, E_FAIL);
    const AcDbObjectIdArray ids =
        lock.lockStatus() == Acad::eOk ? DimensionsOf(database) : AcDbObjectIdArray();
    for (int i = 0; i < ids.length(); ++i) {
      AcDbObject* dimension = nullptr;
      if (acdbOpenObject(dimension, ids[i], AcDb::kForWrite) != Acad::eOk || !dimension) continue;
      dimension->assertWriteEnabled();
      dimension->close();
    }
  }
  if (IKvObjMaintenance* maintenance = KvObjMaintenance(gpKvObjManager)) maintenance->RegenerateObjects();
}

void KvSetGostCommand(void*) { RefreshDrawingStyles(acdbHostApplicationServices()->workingDatabase(), true, true); }

constinit WiringRow<void(void*)> TestSolidCommand(&RunTestSolid);

void KvTestSolidCommand(void* argument) { TestSolidCommand(argument); }
