// Block table records: the entities appended to a space or block, and the iterator over them.
#include <Host/AcDbAttribute.h>
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>

#include "db/ObjectAccess.h"
#include "rx/HostClass.h"
#include "tables/DefaultDrawing.h"
#include "tables/HostNames.h"

#include <Windows/Testing/Faults.h>

#include <algorithm>
#include <cmath>

using kvs::standin::host::ObjectAccess;

// Keeps the contents of a block or space as an ordered list of object ids, next to its layout,
// origin and insert units. Appending registers the entity with the record's database first and
// lists the id it receives afterwards. Iterators work on a copy of the list through a shared kind
// of cursor, with EntityGone deciding what counts as absent. Setters validate before they ask for
// write access, so a refused value changes nothing.
KVS_HOST_DEFINE_CLASS(AcDbBlockTableRecord, AcDbSymbolTableRecord, u"BLOCK_RECORD")

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity) {
  id.setNull();
  // An entity that already has a stub has been added to a database before, and is refused.
  if (!entity || ObjectAccess::Stub(*entity)) return Acad::eInvalidInput;
  AcDbDatabase* db = database();
  if (!db) return Acad::eNoDatabase;
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  // The refusal is asked for before the entity is touched, so a refused entity keeps its owner and
  // properties.
  if (Acad::ErrorStatus refused = kvs::standin::host::RefusedAppend(*this); refused != Acad::eOk) return refused;
  entity->setOwnerId(objectId());
  entity->kvsTakeDatabaseDefaults(*db);
  if (Acad::ErrorStatus status = db->addAcDbObject(id, entity); status != Acad::eOk) return status;
  assertWriteEnabled();
  // Listed only after the database has accepted the entity, so a failed add leaves no id behind in
  // the block.
  m_entities.push_back(id);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbEntity* entity) {
  AcDbObjectId id;
  return appendAcDbEntity(id, entity);
}

// The iterator gets a copy of the id list, so entities appended later do not show up in it. The
// caller owns and deletes it; on an injected failure the pointer is null.
Acad::ErrorStatus AcDbBlockTableRecord::newIterator(AcDbBlockTableRecordIterator*& iterator, bool atBeginning,
                                                    bool skipDeleted) const {
  iterator = nullptr;
  if (auto injected = kvs::testing::faults().check("host.space.iterator", ObjectAccess::Name(*this)))
    return kvs::standin::host::InjectedStatus(*injected);
  iterator = new AcDbBlockTableRecordIterator(m_entities);
  iterator->start(atBeginning, skipDeleted);
  return Acad::eOk;
}

bool AcDbBlockTableRecord::isLayout() const {
  // A further paper layout's record ("*Paper_Space<n>") is known by its layout.
  if (!m_layoutId.isNull()) return true;
  const ACHAR* name = nullptr;
  getName(name);
  const std::u16string_view view = kvs::standin::host::View(name);
  return kvs::standin::host::SameName(view, ACDB_MODEL_SPACE) || kvs::standin::host::SameName(view, ACDB_PAPER_SPACE);
}

// The layout id is read again after WithLayouts, so an id set during that call is returned. An
// ordinary block fails isLayout and gets its null id without layouts being made.
AcDbObjectId AcDbBlockTableRecord::getLayoutId() const {
  // A space of a database whose layouts are not made yet gets them now.
  AcDbDatabase* db = database();
  if (m_layoutId.isNull() && db && isLayout()) kvs::standin::host::DefaultDrawing::WithLayouts(*db);
  return m_layoutId;
}

Acad::ErrorStatus AcDbBlockTableRecord::setLayoutId(AcDbObjectId layoutId) {
  // A null id is accepted and detaches the layout. Otherwise the existence check must come first,
  // because the cast dereferences the stub.
  if (!layoutId.isNull() && (ObjectAccess::CheckExists(layoutId, true) != Acad::eOk ||
                             !AcDbLayout::cast(ObjectAccess::Stub(layoutId)->object)))
    return Acad::eInvalidInput;
  assertWriteEnabled();
  m_layoutId = layoutId;
  return Acad::eOk;
}

// Stops at the first live attribute definition; ids that fail the existence check are passed over
// before their stub is dereferenced.
bool AcDbBlockTableRecord::hasAttributeDefinitions() const {
  assertReadEnabled();
  return std::any_of(m_entities.begin(), m_entities.end(), [](const AcDbObjectId& id) {
    return ObjectAccess::CheckExists(id, false) == Acad::eOk &&
           AcDbAttributeDefinition::cast(ObjectAccess::Stub(id)->object) != nullptr;
  });
}

Acad::ErrorStatus AcDbBlockTableRecord::setOrigin(const AcGePoint3d& origin) {
  if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_origin = origin;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::setBlockInsertUnits(Adesk::Int16 units) {
  // Both ends are allowed: 0 and 20 pass, -1 and 21 are refused.
  if (units < 0 || units > 20) return Acad::eInvalidInput;
  assertWriteEnabled();
  m_insertUnits = units;
  return Acad::eOk;
}

// Covers this class's own members; AcDbSymbolTableRecord::kvsSnapshot adds the name. The list
// holds ids, so restoring it does not restore the entities' own data. The closure keeps a raw
// this, so the record must outlive it.
std::function<void()> AcDbBlockTableRecord::kvsRecordSnapshot() {
  return [this, entities = m_entities, layout = m_layoutId, origin = m_origin, units = m_insertUnits]() {
    m_entities = entities;
    m_layoutId = layout;
    m_origin = origin;
    m_insertUnits = units;
  };
}

// ---- The entity iterator ----

namespace {

// An entity that is gone from its database, or erased when those are skipped.
bool EntityGone(const AcDbObjectId& id, bool skipDeleted) {
  const AcDbStub* stub = ObjectAccess::Stub(id);
  // A permanently erased entity counts as gone even when erased ones are wanted.
  return !stub || !stub->database || !stub->object || stub->permanentlyErased || (skipDeleted && stub->erased);
}

}  // namespace

AcDbBlockTableRecordIterator::AcDbBlockTableRecordIterator(std::vector<AcDbObjectId> ids)
    : m_cursor(std::move(ids), EntityGone) {}

AcDbBlockTableRecordIterator::~AcDbBlockTableRecordIterator() = default;

void AcDbBlockTableRecordIterator::start(bool atBeginning, bool skipDeleted) {
  m_cursor.Start(atBeginning, skipDeleted);
}

bool AcDbBlockTableRecordIterator::done() const { return m_cursor.Done(); }

void AcDbBlockTableRecordIterator::step(bool forward, bool skipDeleted) { m_cursor.Step(forward, skipDeleted); }

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntityId(AcDbObjectId& id) const { return m_cursor.Current(id); }

Acad::ErrorStatus AcDbBlockTableRecordIterator::getEntity(AcDbEntity*& entity, AcDb::OpenMode mode,
                                                          bool openErased) const {
  entity = nullptr;
  AcDbObjectId id;
  // With no current entity the cursor's status is returned and entity stays null.
  if (Acad::ErrorStatus status = getEntityId(id); status != Acad::eOk) return status;
  return acdbOpenObject(entity, id, mode, openErased);
}
