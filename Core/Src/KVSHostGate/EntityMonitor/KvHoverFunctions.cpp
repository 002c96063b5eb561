// Functions of the hover used across the module.
#include <EntityMonitor/KvHoverFunctions.h>

#include <KVSHostGate/KvGetEntityStyle.h>
#include <Managers/OpenObject.h>

#include <Host/AcAp.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbXline.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

AcDbObjectId KvFindViewportAtPoint(const AcGePoint3d& point, const AcDbObjectIdArray* viewports) {
  AcDbObjectIdArray collected;
  if (!viewports) {
    KvCollectLayoutViewports(collected);
    viewports = &collected;
  }
  for (int i = viewports->length() - 1; i >= 0; --i) {
    AcDbObject* object = nullptr;
    if (OpenObject(object, (*viewports)[i], AcDb::kForRead) != S_OK || !object) continue;
    bool inside = false;
    if (const AcDbViewport* viewport = AcDbViewport::cast(object)) {
      const AcGePoint3d centre = viewport->centerPoint();
      const double halfWidth = viewport->width() / 2.0, halfHeight = viewport->height() / 2.0;
      inside = point.x >= centre.x - halfWidth && point.x <= centre.x + halfWidth &&
               point.y >= centre.y - halfHeight && point.y <= centre.y + halfHeight;
    }
    object->close();
    if (inside) return (*viewports)[i];
  }
  return AcDbObjectId::kNull;
}

bool KvGetSimpleEntityGeometry(KvsEntityGeometry& geometry, AcDbEntity* entity, const AcGeMatrix3d& matrix) {
  geometry.setNull();
  const bool simple = entity && (AcDbPoint::cast(entity) || AcDbLine::cast(entity) || AcDbCircle::cast(entity) ||
                                 AcDbArc::cast(entity) || AcDbEllipse::cast(entity) ||
                                 AcDbPolyline::cast(entity) || AcDbSpline::cast(entity) ||
                                 AcDbRay::cast(entity) || AcDbXline::cast(entity));
  if (!simple || FAILED(KvGetEntityStyle(geometry, entity))) {
    geometry.setNull();
    return false;
  }
  geometry.transformBy(AsKvGe(matrix));
  return true;
}

void KvCollectLayoutViewports(AcDbObjectIdArray& ids) {
  ids.setLogicalLength(0);
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database) return;
  AcAxDocLock lock(database);
  if (!IsPaperSpaceActive(database)) return;
  AcDbBlockTable* table = nullptr;
  if (database->getBlockTable(table, AcDb::kForRead) != Acad::eOk || !table) return;
  AcDbBlockTableRecord* pSR = nullptr;
  table->getAt(u"*Paper_Space", pSR, AcDb::kForRead);
  table->close();
  RETERRIF3VOID(!pSR, E_FAIL);
  AcDbBlockTableRecordIterator* iterator = nullptr;
  if (pSR->newIterator(iterator) == Acad::eOk && iterator) {
    for (; !iterator->done(); iterator->step()) {
      AcDbEntity* entity = nullptr;
      if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk || !entity) continue;
      const AcDbViewport* viewport = AcDbViewport::cast(entity);
      if (viewport && viewport->number() != 1) ids.append(entity->objectId());
      entity->close();
    }
    delete iterator;
  }
  pSR->close();
}

KvReadEntity::KvReadEntity(const AcDbObjectId& id) {
  if (id.isNull() || OpenObject(m_pEntity, id, AcDb::kForRead) != S_OK) m_pEntity = nullptr;
}

KvReadEntity::~KvReadEntity() {
  if (m_pEntity) m_pEntity->close();
}
