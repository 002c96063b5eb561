// Which entities the host's object snaps ignore while a monitor runs.
#include <EntityMonitor/CUniEntityMonitor.h>

#include <Host/AcDb.h>
#include <Host/AcDbDimensions.h>

namespace {

// Whether the entity opens for read and is a host dimension; the entity is closed again.
bool IsDimension(const AcDbObjectId& id) {
  AcDbEntity* entity = nullptr;
  if (acdbOpenObject(entity, id, AcDb::kForRead) != Acad::eOk || !entity) return false;
  const bool dimension = entity->isKindOf(AcDbDimension::desc());
  entity->close();
  return dimension;
}

}  // namespace

bool CUniEntityMonitor::excludeFromOsnapCalculation(const AcDbObjectIdArray& nestedEntity,
                                                    Adesk::GsMarker /*gsSelectionMark*/) {
  if (m_options.excludeDimensions && nestedEntity.length() > 0 && IsDimension(nestedEntity.last())) return true;
  for (int i = 0; i < nestedEntity.length(); ++i)
    if (m_excludedIds.contains(nestedEntity[i])) return true;
  return false;
}
