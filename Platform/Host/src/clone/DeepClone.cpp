// One deep clone: clone filing into new objects, their owned and referenced objects, translation.
#include "clone/DeepClone.h"

#include "db/ObjectAccess.h"
#include "tables/DefaultDrawing.h"

#include <Host/AcDbSymbolTables.h>

namespace kvs::standin::host {

namespace {

using IdKind = AcDbMemoryDwgFiler::IdKind;

// The ids a filed record holds, sorted into owned ones and hard pointers (soft pointers, the owner
// among them, are only translated).
void SortIds(AcDbMemoryDwgFiler& filer, std::vector<AcDbObjectId>& owned, std::vector<AcDbObjectId>& hard) {
  filer.rewind();
  for (std::size_t i = 0; i < filer.itemCount(); ++i) {
    if (filer.typeAt(i) != AcDbMemoryDwgFiler::ItemType::kId) {
      filer.seek(1, 1);
      continue;
    }
    AcDbObjectId id;
    filer.readHardPointerId(&id);
    if (id.isNull()) continue;
    const IdKind kind = filer.idKindAt(i);
    if (kind == IdKind::kHardOwnership || kind == IdKind::kSoftOwnership)
      owned.push_back(id);
    else if (kind == IdKind::kHardPointer)
      hard.push_back(id);
  }
}

// The live object of an id of the database (erased ones included); null otherwise.
AcDbObject* LiveObject(AcDbObjectId id, const AcDbDatabase& database) {
  const AcDbStub* stub = ObjectAccess::Stub(id);
  if (!stub || stub->database != &database || !stub->object || stub->permanentlyErased) return nullptr;
  return stub->object;
}

// Runs work with the object readable: an object nobody has open is opened for read around it.
template <class Work>
Acad::ErrorStatus WithReadable(AcDbObject& object, Work&& work) {
  AcDbObject* opened = nullptr;
  if (!object.isReadEnabled()) {
    if (Acad::ErrorStatus status = ObjectAccess::Open(opened, object.objectId(), AcDb::kForRead, true);
        status != Acad::eOk)
      return status;
  }
  const Acad::ErrorStatus status = work();
  if (opened) ObjectAccess::Close(*opened);
  return status;
}

// The filer a deep clone files its sources with: the wblock contexts clone with type 9, others with 6.
AcDb::FilerType CloneFilerType(const AcDbIdMapping& map) {
  const AcDb::DeepCloneType context = map.deepCloneContext();
  return context == AcDb::kDcWblkObjects || context == AcDb::kDcWblock ? AcDb::kWblockCloneFiler
                                                                        : AcDb::kDeepCloneFiler;
}

// The deep clones running now, innermost last.
std::vector<DeepClone*>& Running() {
  static std::vector<DeepClone*> running;
  return running;
}

}  // namespace

Acad::ErrorStatus TranslationFiler::Mapped(Acad::ErrorStatus status, AcDbObjectId* id) const {
  if (status != Acad::eOk || id->isNull()) return status;
  AcDbIdPair pair(*id, AcDbObjectId(), false);
  if (m_map.compute(pair))
    *id = pair.value();
  else if (id->database() != &m_dest)
    id->setNull();
  return status;
}

DeepClone::DeepClone(AcDbDatabase& source, AcDbDatabase& dest, AcDbIdMapping& map)
    : m_source(source), m_dest(dest), m_map(map), m_betweenDatabases(&source != &dest) {
  m_map.kvsSetOrigDb(&source);
  m_map.setDestDb(&dest);
  Running().push_back(this);
}

DeepClone::~DeepClone() {
  if (m_active) Abort();
  std::erase(Running(), this);
}

Acad::ErrorStatus DeepClone::Begin() {
  if (!m_dest.transactionManager()->startTransaction()) return Acad::eNoTransactionStarted;
  m_active = true;
  if (m_betweenDatabases) MapStandardObjects();
  return Acad::eOk;
}

void DeepClone::MapStandardObjects() {
  const DrawingIds from = DefaultDrawing::Of(m_source);
  const DrawingIds& to = from.dimStyleTable.isNull() ? DefaultDrawing::Of(m_dest) : DefaultDrawing::WithDimStyles(m_dest);
  for (AcDbObjectId DrawingIds::*member :
       {&DrawingIds::layerTable, &DrawingIds::linetypeTable, &DrawingIds::textStyleTable, &DrawingIds::regAppTable,
        &DrawingIds::blockTable, &DrawingIds::namedObjects, &DrawingIds::modelSpace, &DrawingIds::paperSpace,
        &DrawingIds::dimStyleTable}) {
    if (!(from.*member).isNull()) m_map.assign(AcDbIdPair(from.*member, to.*member, false));
  }
}

bool DeepClone::Mapped(AcDbObjectId id) const {
  AcDbIdPair pair(id, AcDbObjectId(), false);
  return m_map.compute(pair);
}

Acad::ErrorStatus DeepClone::ClonePrimary(AcDbObjectId id, AcDbObjectId owner) {
  if (Mapped(id)) return Acad::eOk;
  const AcDbStub* stub = ObjectAccess::Stub(owner);
  const bool table = stub && AcDbSymbolTable::cast(stub->object);
  return CloneOne(id, owner, true, table ? Placement::kTable : Placement::kBlock);
}

Acad::ErrorStatus DeepClone::FileOut(AcDbObject& original, AcDbMemoryDwgFiler& filer, AcDbObject*& clone) {
  clone = nullptr;
  if (Acad::ErrorStatus status = WithReadable(original, [&] { return original.dwgOutFields(&filer); });
      status != Acad::eOk)
    return status;
  AcRxObject* made = original.isA()->create();
  clone = AcDbObject::cast(made);
  if (!clone) {
    delete made;
    return made ? Acad::eNotThatKindOfClass : Acad::eOutOfMemory;
  }
  filer.rewind();
  if (Acad::ErrorStatus status = clone->dwgInFields(&filer); status != Acad::eOk) {
    delete clone;
    clone = nullptr;
    return status;
  }
  return Acad::eOk;
}

Acad::ErrorStatus DeepClone::CloneOne(AcDbObjectId sourceId, AcDbObjectId owner, bool primary, Placement placement) {
  AcDbObject* original = LiveObject(sourceId, m_source);
  if (!original) return Acad::eNullObjectId;
  AcDbMemoryDwgFiler filer(CloneFilerType(m_map), &m_source);
  AcDbObject* clone = nullptr;
  if (Acad::ErrorStatus status = FileOut(*original, filer, clone); status != Acad::eOk) return status;
  AcDbObjectId id;
  if (Acad::ErrorStatus status = Place(clone, owner, placement, id); status != Acad::eOk) {
    delete clone;
    return status;
  }
  if (ObjectAccess::Stub(sourceId)->erased) ObjectAccess::SetErasedFlag(*clone, true);
  m_dest.transactionManager()->addNewlyCreatedDBRObject(clone);
  m_map.assign(AcDbIdPair(sourceId, id, true, primary));

  Clone entry{sourceId, id, owner, clone, primary, false, {}, {}};
  SortIds(filer, entry.owned, entry.hardPointers);
  m_clones.push_back(std::move(entry));
  return Acad::eOk;
}

Acad::ErrorStatus DeepClone::CloneInto(const AcDbObject& source, AcDbObject& owner, bool primary, AcDbObject*& clone) {
  clone = nullptr;
  const AcDbObjectId sourceId = source.objectId();
  if (!LiveObject(sourceId, m_source) || owner.database() != &m_dest) return Acad::eInvalidInput;
  if (!owner.isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (Mapped(sourceId)) return Acad::eAlreadyInDb;
  AcDbMemoryDwgFiler filer(CloneFilerType(m_map), &m_source);
  AcDbObject* made = nullptr;
  if (Acad::ErrorStatus status = FileOut(const_cast<AcDbObject&>(source), filer, made); status != Acad::eOk)
    return status;
  AcDbObjectId id;
  Acad::ErrorStatus status = Acad::eOk;
  if (auto* block = AcDbBlockTableRecord::cast(&owner)) {
    auto* entity = AcDbEntity::cast(made);
    status = entity ? block->appendAcDbEntity(id, entity) : Acad::eNotThatKindOfClass;
  } else {
    made->setOwnerId(owner.objectId());
    status = m_dest.addAcDbObject(id, made);
  }
  if (status != Acad::eOk) {
    delete made;
    return status;
  }
  m_map.assign(AcDbIdPair(sourceId, id, true, primary));
  Clone entry{sourceId, id, owner.objectId(), made, primary, true, {}, {}};
  SortIds(filer, entry.owned, entry.hardPointers);
  const std::vector<AcDbObjectId> owned = entry.owned;
  m_clones.push_back(std::move(entry));
  for (const AcDbObjectId& ownedId : owned) {
    if (Mapped(ownedId) || !LiveObject(ownedId, m_source)) continue;
    if (status = CloneOne(ownedId, id, false, Placement::kOwned); status != Acad::eOk) break;
  }
  clone = made;
  return status;
}

Acad::ErrorStatus DeepClone::AdoptPending() {
  Acad::ErrorStatus result = Acad::eOk;
  for (Clone& clone : m_clones) {
    if (!clone.pending) continue;
    clone.pending = false;
    AcDbObject* opened = nullptr;
    Acad::ErrorStatus status = ObjectAccess::Open(opened, clone.id, AcDb::kForWrite, true, ObjectAccess::Layers::kAny);
    if (status == Acad::eOk) status = m_dest.transactionManager()->addNewlyCreatedDBRObject(opened);
    if (status != Acad::eOk && result == Acad::eOk) result = status;
  }
  return result;
}

DeepClone* DeepClone::RunningOn(const AcDbIdMapping& map) {
  for (DeepClone* clone : Running())
    if (&clone->m_map == &map) return clone;
  return nullptr;
}

// Makes the clone resident in the destination, where its owner keeps it; it stays open for write.
Acad::ErrorStatus DeepClone::Place(AcDbObject* clone, AcDbObjectId owner, Placement placement, AcDbObjectId& id) {
  if (placement == Placement::kOwned) {
    clone->setOwnerId(owner);
    return m_dest.addAcDbObject(id, clone);
  }
  AcDbObject* container = nullptr;
  if (Acad::ErrorStatus status = m_dest.transactionManager()->getObject(container, owner, AcDb::kForWrite);
      status != Acad::eOk)
    return status;
  if (placement == Placement::kBlock) {
    auto* block = AcDbBlockTableRecord::cast(container);
    auto* entity = AcDbEntity::cast(clone);
    if (!block || !entity) return Acad::eNotThatKindOfClass;
    return block->appendAcDbEntity(id, entity);
  }
  auto* table = AcDbSymbolTable::cast(container);
  auto* record = AcDbSymbolTableRecord::cast(clone);
  if (!table || !record) return Acad::eNotThatKindOfClass;
  return table->add(id, record);
}

Acad::ErrorStatus DeepClone::CloneDependents() {
  for (std::size_t i = 0; i < m_clones.size(); ++i) {
    const std::vector<AcDbObjectId> owned = m_clones[i].owned;
    const std::vector<AcDbObjectId> hard = m_clones[i].hardPointers;
    const AcDbObjectId owner = m_clones[i].id;
    for (const AcDbObjectId& id : owned) {
      if (Mapped(id) || !LiveObject(id, m_source)) continue;
      if (Acad::ErrorStatus status = CloneOne(id, owner, false, Placement::kOwned); status != Acad::eOk) return status;
    }
    if (!m_betweenDatabases) continue;
    for (const AcDbObjectId& id : hard)
      if (Acad::ErrorStatus status = FollowRecord(id); status != Acad::eOk) return status;
  }
  return Acad::eOk;
}

// A record pointed to from another database: the destination's record of its name, else a clone.
Acad::ErrorStatus DeepClone::FollowRecord(AcDbObjectId recordId) {
  auto* record = AcDbSymbolTableRecord::cast(LiveObject(recordId, m_source));
  if (!record || Mapped(recordId) || ObjectAccess::Stub(recordId)->erased) return Acad::eOk;
  AcDbIdPair table(record->ownerId(), AcDbObjectId(), false);
  if (!m_map.compute(table)) return Acad::eOk;  // a table outside the mapped ones: the pointer is nulled
  std::u16string name;
  WithReadable(*record, [&] {
    const ACHAR* text = nullptr;
    record->getName(text);
    name = text ? text : u"";
    return Acad::eOk;
  });
  AcDbObject* destTable = nullptr;
  if (Acad::ErrorStatus status = m_dest.transactionManager()->getObject(destTable, table.value(), AcDb::kForRead);
      status != Acad::eOk)
    return status;
  AcDbObjectId existing;
  if (auto* symbols = AcDbSymbolTable::cast(destTable); symbols && symbols->getAt(name.c_str(), existing) == Acad::eOk) {
    m_map.assign(AcDbIdPair(recordId, existing, false));
    return Acad::eOk;
  }
  return CloneOne(recordId, table.value(), false, Placement::kTable);
}

Acad::ErrorStatus DeepClone::Translate() {
  if (Acad::ErrorStatus status = AdoptPending(); status != Acad::eOk) return status;
  for (Clone& clone : m_clones) {
    TranslationFiler filer(m_map, m_dest);
    Acad::ErrorStatus status = clone.object->dwgOutFields(&filer);
    filer.rewind();
    if (status == Acad::eOk) status = clone.object->dwgInFields(&filer);
    if (status != Acad::eOk) return status;
    clone.object->setOwnerId(clone.owner);
    AcDbIdPair pair(clone.source, AcDbObjectId(), false);
    if (m_map.compute(pair)) {
      pair.setIsOwnerXlated(true);
      m_map.change(pair);
    }
  }
  return Acad::eOk;
}

std::vector<AcDbEntity*> DeepClone::PrimaryEntities() const {
  std::vector<AcDbEntity*> entities;
  for (const Clone& clone : m_clones)
    if (clone.primary) entities.push_back(AcDbEntity::cast(clone.object));
  return entities;
}

Acad::ErrorStatus DeepClone::Commit() {
  m_active = false;
  return m_dest.transactionManager()->endTransaction();
}

void DeepClone::Abort() {
  if (!m_active) return;  // never started, or committed
  AdoptPending();  // so that the abort erases them with the other clones
  m_active = false;
  m_dest.transactionManager()->abortTransaction();
}

}  // namespace kvs::standin::host
