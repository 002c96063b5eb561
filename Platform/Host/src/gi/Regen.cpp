// Regeneration: the only way the host draws. Each entity is opened for read, drawn into a recorder and
// closed again.
#include <Host/AcDbSymbolTables.h>
#include <Host/Testing/GiRecorder.h>

#include <Windows/Testing/Testing.h>

#include "module/HostReset.h"

#include <vector>

namespace kvs::testing::host {

// Draws entities into a GiRecorder. Given a space, regen lists its entity ids, closes it and calls
// itself for each id; given a single entity, it holds it open for read only while the recorder
// draws it. saveGraphics runs an entity's saveAs on the recorder's world draw instead, with the
// regen type switched for that one call. The shared recorder is made on first use and replaced at
// a test reset, so a reference to it must not be kept across one.
GiRecorder& giRecorder() {
  static GiRecorder* recorder = [] {
    kvs::standin::host::EnsureReset();
    if (kvs::testing::active())
      kvs::testing::registerReset(kvs::testing::ResetOrder::Host, "host.gi", [] {
        // The static is replaced in place, so later giRecorder() calls return the new, empty
        // recorder.
        delete recorder;
        recorder = new GiRecorder();
      });
    return new GiRecorder();
  }();
  return *recorder;
}

namespace {

// The space's entities in order (erased ones skipped), found with the space open for read.
Acad::ErrorStatus SpaceEntities(AcDbBlockTableRecord& space, std::vector<AcDbObjectId>& ids) {
  AcDbBlockTableRecordIterator* iterator = nullptr;
  const Acad::ErrorStatus status = space.newIterator(iterator);
  if (status != Acad::eOk) return status;
  for (; !iterator->done(); iterator->step()) {
    AcDbObjectId id;
    // An entry whose id cannot be read is passed over; it does not fail the listing.
    if (iterator->getEntityId(id) == Acad::eOk) ids.push_back(id);
  }
  delete iterator;
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus regen(AcDbObjectId entityOrSpace, GiRecorder& recorder) {
  AcDbObject* object = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(object, entityOrSpace, AcDb::kForRead); status != Acad::eOk)
    return status;
  if (auto* space = AcDbBlockTableRecord::cast(object)) {
    std::vector<AcDbObjectId> ids;
    const Acad::ErrorStatus listed = SpaceEntities(*space, ids);
    // Closed before the first entity is drawn, so no entity code runs with the space open.
    space->close();
    if (listed != Acad::eOk) return listed;
    Acad::ErrorStatus first = Acad::eOk;
    for (const AcDbObjectId& id : ids) {
      const Acad::ErrorStatus status = regen(id, recorder);
      // A failing entity does not stop the others: the rest are still drawn and the first failure
      // is returned.
      if (first == Acad::eOk) first = status;
    }
    return first;
  }
  auto* entity = AcDbEntity::cast(object);
  if (!entity) {
    object->close();
    return Acad::eNotThatKindOfClass;
  }
  try {
    recorder.drawPasses(*entity);
  } catch (...) {
    entity->close();
    throw;
  }
  return entity->close();
}

Acad::ErrorStatus regen(AcDbObjectId entityOrSpace) { return regen(entityOrSpace, giRecorder()); }

Acad::ErrorStatus saveGraphics(AcDbObjectId entity, AcDb::SaveType type, GiRecorder& recorder) {
  AcDbEntity* opened = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(opened, entity, AcDb::kForRead); status != Acad::eOk)
    return status;
  const AcGiRegenType before = recorder.worldDraw().regenType();
  recorder.setRegenType(kAcGiSaveWorldDrawForProxy);
  try {
    opened->saveAs(&recorder.worldDraw(), type);
  } catch (...) {
    // Both exits put the earlier regen type back, or later draws into this recorder would run as
    // proxy saves.
    recorder.setRegenType(before);
    opened->close();
    throw;
  }
  recorder.setRegenType(before);
  return opened->close();
}

}  // namespace kvs::testing::host
