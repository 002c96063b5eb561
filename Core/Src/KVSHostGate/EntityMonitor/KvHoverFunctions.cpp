// Functions of the hover used across the module.
#include <EntityMonitor/KvHoverFunctions.h>

#include <EntCvt/CEntCvt.h>
#include <KVSHostGate/KvGetEntityStyle.h>
#include <Managers/IdLinkMap.h>
#include <Managers/OpenObject.h>

#include <Host/AcAp.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbCurves.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcDbXline.h>
#include <IKvEntities.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

// Answers the hover's questions about host entities: the viewport under a point, the platform
// geometry of a simple entity, the nearest element of a platform object, and whether an id chain
// passes through an external reference. The viewport search falls back on KvCollectLayoutViewports
// when the caller passes no list. Both geometry functions hand back platform geometry whose
// colour, linetype and lineweight have been translated from the host's. Nothing is kept between
// calls, and objects opened here are closed again before the function returns.
AcDbObjectId KvFindViewportAtPoint(const AcGePoint3d& point, const AcDbObjectIdArray* viewports) {
  AcDbObjectIdArray collected;
  if (!viewports) {
    KvCollectLayoutViewports(collected);
    viewports = &collected;
  }
  // Going backwards decides overlaps: where two viewports both hold the point, the one later in
  // the list is returned.
  for (int i = viewports->length() - 1; i >= 0; --i) {
    AcDbObject* object = nullptr;
    if (OpenObject(object, (*viewports)[i], AcDb::kForRead) != S_OK || !object) continue;
    bool inside = false;
    if (const AcDbViewport* viewport = AcDbViewport::cast(object)) {
      const AcGePoint3d centre = viewport->centerPoint();
      // A viewport centred at (10, 5), 8 wide and 4 high, holds X from 6 to 14 and Y from 3 to 7,
      // so X = 14 still counts as inside.
      const double halfWidth = viewport->width() / 2.0, halfHeight = viewport->height() / 2.0;
      inside = point.x >= centre.x - halfWidth && point.x <= centre.x + halfWidth &&
               point.y >= centre.y - halfHeight && point.y <= centre.y + halfHeight;
    }
    // The answer waits in inside so that the object is closed on every path, including when it is
    // no viewport.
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
  // A null entity arrives here as not simple, and the short circuit then skips the style call.
  if (!simple || FAILED(KvGetEntityStyle(geometry, entity))) {
    geometry.setNull();
    return false;
  }
  // The matrix comes last because KvGetEntityStyle overwrites the whole geometry, which would
  // discard an earlier transformation.
  geometry.transformBy(AsKvGe(matrix));
  return true;
}

bool KvComplexIdEntersExternalReference(const kvsComplexWorkID& complexId) {
  // A chain of three ids has its first two tested; an empty chain or a single id runs no pass and
  // answers false.
  for (int i = 0; i + 1 < complexId.length(); ++i) {
    const AcDbObjectId id = gIdsManager.getIdByKvsId(complexId.at(i));
    // An id without a host object is passed over rather than ending the search, since a later
    // element may still show a reference.
    if (id.isNull()) continue;
    KvReadEntity element(id);
    const AcDbBlockReference* reference = element ? AcDbBlockReference::cast(element.get()) : nullptr;
    if (reference && reference->kvsShowsExternalReference()) return true;
  }
  return false;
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
  // The status is not looked at: pSR starts null, and the null test after the table is closed
  // covers the failure.
  table->getAt(u"*Paper_Space", pSR, AcDb::kForRead);
  table->close();
  RETERRIF3VOID(!pSR, E_FAIL);
  AcDbBlockTableRecordIterator* iterator = nullptr;
  if (pSR->newIterator(iterator) == Acad::eOk && iterator) {
    for (; !iterator->done(); iterator->step()) {
      AcDbEntity* entity = nullptr;
      if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk || !entity) continue;
      const AcDbViewport* viewport = AcDbViewport::cast(entity);
      // Number 1 is the sheet's own viewport, not a floating one. The cast yields the same object,
      // so closing entity closes the viewport too.
      if (viewport && viewport->number() != 1) ids.append(entity->objectId());
      entity->close();
    }
    delete iterator;
  }
  pSR->close();
}

// Style words of a geometry element that are not set, or that stand for the entity's.
constexpr DWORD kColorUnset = 0xFF000000u;
constexpr DWORD kColorByEntity = 0xFC000000u;
constexpr std::int32_t kLineWeightUnset = -3;
constexpr std::int32_t kLineWeightByEntity = -4;

KvsEntityGeometry KvNearestObjectElement(AcDbEntity* entity, IKvDbObject* object, const KvGePoint3d& point) {
  KvsEntityGeometry result;
  IKvEntity* sink = object ? object->m_pSink.p : nullptr;
  if (!sink || !entity) return result;
  const kvsGeomEntArray& list = sink->covering();
  const int nearest = list.getNearestEnt(point);
  // A negative index means no element was found, and the result is still empty.
  if (nearest < 0) return result;
  result = list[nearest];
  // Read before the entity's linetype is filled in, because the colour and lineweight choices
  // below depend on the element's own code.
  const std::int32_t ownCode = result.linetypeCode();
  if (ownCode == 0) result.setLinetypeCode(CEntCvt::GetLinetypeCode(entity->linetypeId()));
  const std::int32_t style = sink->styleNumber();
  if (result.color() == kColorUnset)
    result.setColor(ownCode != 0 && gpKvStyleManager ? gpKvStyleManager->GetLineTypeColor(ownCode, style)
                                                     : kColorByEntity);
  // A separate test, not an else, so it also catches a style manager answer of kColorByEntity.
  // With own code 0, 0xFF000000 first becomes 0xFC000000 and then the entity's colour.
  if (result.color() == kColorByEntity) result.setColor(CEntCvt::ColorFromAc(entity->color()));
  if (result.lineWeight() == kLineWeightUnset)
    result.setLineWeight(ownCode != 0 && gpKvStyleManager ? gpKvStyleManager->GetLineTypeWeight(ownCode, style)
                                                          : kLineWeightByEntity);
  // Lineweight takes the same two steps: with own code 0, -3 becomes -4 and then the entity's
  // lineweight.
  if (result.lineWeight() == kLineWeightByEntity)
    result.setLineWeight(CEntCvt::LineWeightFromAc(entity->lineWeight()));
  return result;
}
