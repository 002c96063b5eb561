// wblock, insert and deepCloneObjects: the deep clone with its editor events.
#include "clone/DeepClone.h"

#include "db/DatabaseRegistry.h"
#include "db/HeaderVariables.h"
#include "db/ObjectAccess.h"
#include "editor/EditorEvents.h"
#include "entities/EntitySupport.h"
#include "tables/DefaultDrawing.h"
#include "tables/HostNames.h"

#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbSubent.h>
#include <Host/Testing/CloneTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

namespace {

using namespace kvs::standin::host;

std::string DbName(const AcDbDatabase* database) { return DatabaseRegistry::Instance().Name(database); }

// Entities of the database that are not erased; false for any other id.
bool CloneableEntities(const AcDbDatabase& database, const std::vector<AcDbObjectId>& ids) {
  for (const AcDbObjectId& id : ids) {
    const AcDbStub* stub = ObjectAccess::Stub(id);
    if (!stub || stub->database != &database || !AcDbEntity::cast(stub->object) || stub->erased ||
        stub->permanentlyErased)
      return false;
  }
  return true;
}

std::vector<AcDbObjectId> IdsOf(const AcDbObjectIdArray& array) {
  return {array.asArrayPtr(), array.asArrayPtr() + array.length()};
}

// The deep clone of the entities into the block record, between the deep clone's events. The fault
// point (when named) fires after translation, so a failure there undoes real clones.
Acad::ErrorStatus Run(AcDbDatabase& source, AcDbDatabase& dest, AcDbIdMapping& map, const std::vector<AcDbObjectId>& ids,
                      AcDbObjectId block, const AcGeMatrix3d* xform, const char* faultPoint) {
  EditorEvents::Fire("beginDeepClone", DbName(&dest) + " " + std::to_string(map.deepCloneContext()),
                     [&](AcEditorReactor& r) { r.beginDeepClone(&dest, map); });
  DeepClone clone(source, dest, map);
  Acad::ErrorStatus status = clone.Begin();
  for (std::size_t i = 0; status == Acad::eOk && i < ids.size(); ++i) status = clone.ClonePrimary(ids[i], block);
  if (status == Acad::eOk) status = clone.CloneDependents();
  if (status == Acad::eOk)
    EditorEvents::Fire("beginDeepCloneXlation", DbName(&dest),
                       [&](AcEditorReactor& r) { r.beginDeepCloneXlation(map, &status); });
  if (status == Acad::eOk) status = clone.Translate();
  if (status == Acad::eOk && xform)
    for (AcDbEntity* entity : clone.PrimaryEntities())
      if (status == Acad::eOk) status = entity->transformBy(*xform);
  if (status == Acad::eOk && faultPoint)
    if (auto injected = kvs::testing::faults().check(faultPoint, DbName(&source))) status = InjectedStatus(*injected);
  if (status == Acad::eOk) status = clone.Commit();
  if (status != Acad::eOk) {
    clone.Abort();
    EditorEvents::Fire("abortDeepClone", DbName(&dest), [&](AcEditorReactor& r) { r.abortDeepClone(map); });
    return status;
  }
  EditorEvents::Fire("endDeepClone", DbName(&dest), [&](AcEditorReactor& r) { r.endDeepClone(map); });
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus AcDbDatabase::wblock(AcDbDatabase*& outputDb, const AcDbObjectIdArray& outObjIds,
                                       const AcGePoint3d& basePoint) {
  outputDb = nullptr;
  const std::vector<AcDbObjectId> ids = IdsOf(outObjIds);
  if (!Finite(basePoint) || !CloneableEntities(*this, ids)) return Acad::eInvalidInput;
  auto* dest = new AcDbDatabase(true, true);
  if (!dest) return Acad::eOutOfMemory;
  // The written drawing is inserted from the base point; it is set as the drawing is made, before anyone
  // hears of it, so no variable change is told.
  HeaderVariables::Of(dest).SetInsertionBase(basePoint);
  const AcGePoint3d* insertionPoint = &basePoint;
  EditorEvents::Fire("beginWblock", DbName(dest) + " " + DbName(this),
                     [&](AcEditorReactor& r) { r.beginWblock(dest, this, insertionPoint); });
  AcDbIdMapping map;
  map.kvsSetContext(AcDb::kDcWblkObjects);
  const Acad::ErrorStatus status = Run(*this, *dest, map, ids, dest->modelSpaceId(), nullptr, "host.wblock");
  if (status != Acad::eOk) {
    EditorEvents::Fire("abortWblock", DbName(dest), [&](AcEditorReactor& r) { r.abortWblock(dest); });
    delete dest;
    return status;
  }
  EditorEvents::Fire("endWblock", DbName(dest), [&](AcEditorReactor& r) { r.endWblock(dest); });
  outputDb = dest;
  return Acad::eOk;
}

namespace {

// The source's model-space entities that are not erased.
std::vector<AcDbObjectId> ModelSpaceEntities(AcDbDatabase& sourceDb) {
  std::vector<AcDbObjectId> ids;
  const AcDbObjectId sourceSpace = DefaultDrawing::Of(sourceDb).modelSpace;
  for (const AcDbObjectId& id :
       static_cast<const AcDbBlockTableRecord*>(ObjectAccess::Stub(sourceSpace)->object)->kvsEntityIds()) {
    const AcDbStub* stub = ObjectAccess::Stub(id);
    if (stub && stub->object && !stub->erased && !stub->permanentlyErased) ids.push_back(id);
  }
  return ids;
}

// A live block record of the database that is no layout.
bool ReplaceableBlock(const AcDbDatabase& database, const AcDbObjectId& id) {
  const AcDbStub* stub = ObjectAccess::Stub(id);
  if (!stub || stub->database != &database || stub->erased || stub->permanentlyErased) return false;
  const auto* record = AcDbBlockTableRecord::cast(stub->object);
  return record && !record->isLayout();
}

// A new block record named name with the origin in the database's block table, closed.
Acad::ErrorStatus AddBlock(AcDbDatabase& database, const ACHAR* name, const AcGePoint3d& origin, AcDbObjectId& id) {
  AcDbBlockTable* table = nullptr;
  if (Acad::ErrorStatus status = database.getBlockTable(table, AcDb::kForWrite); status != Acad::eOk) return status;
  auto* record = new AcDbBlockTableRecord;
  Acad::ErrorStatus status = record->setName(name);
  if (status == Acad::eOk) status = record->setOrigin(origin);
  if (status == Acad::eOk) status = table->add(id, record);
  table->close();
  if (status != Acad::eOk) {
    delete record;
    return status;
  }
  record->close();
  return Acad::eOk;
}

// The replaced block after a successful clone: its former entities erased, the new name, no longer a
// reference.
Acad::ErrorStatus FinishReplacement(const AcDbObjectId& blockId, const std::vector<AcDbObjectId>& former,
                                    const ACHAR* name) {
  for (const AcDbObjectId& id : former) {
    const AcDbStub* stub = ObjectAccess::Stub(id);
    if (!stub || !stub->object || stub->erased || stub->permanentlyErased) continue;
    if (Acad::ErrorStatus status = ObjectAccess::Erase(id); status != Acad::eOk) return status;
  }
  AcDbObject* object = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(object, blockId, AcDb::kForWrite); status != Acad::eOk) return status;
  auto* record = AcDbBlockTableRecord::cast(object);
  const Acad::ErrorStatus status = record->setName(name);
  record->kvsClearExternalReference();
  record->close();
  return status;
}

}  // namespace

Acad::ErrorStatus AcDbDatabase::insert(AcDbObjectId& blockId, const ACHAR* newBlockName, AcDbDatabase* sourceDb,
                                       AcDbObjectId blockToReplace) {
  blockId.setNull();
  if (!sourceDb || sourceDb == this || !DatabaseRegistry::Instance().IsLive(sourceDb) || !newBlockName ||
      !*newBlockName)
    return Acad::eInvalidInput;
  const bool replacing = !blockToReplace.isNull();
  if (replacing && !ReplaceableBlock(*this, blockToReplace)) return Acad::eInvalidInput;
  if (!ObjectAccess::WriteAllowed(this)) return Acad::eLockViolation;
  AcDbObjectId target = blockToReplace;
  std::vector<AcDbObjectId> former;
  if (replacing) {
    AcDbObjectId holder;
    AcDbBlockTable* table = nullptr;
    if (Acad::ErrorStatus status = getBlockTable(table, AcDb::kForRead); status != Acad::eOk) return status;
    const bool taken = table->getAt(newBlockName, holder) == Acad::eOk && holder != blockToReplace;
    table->close();
    if (taken) return Acad::eDuplicateRecordName;
    former = static_cast<const AcDbBlockTableRecord*>(ObjectAccess::Stub(target)->object)->kvsEntityIds();
  } else if (Acad::ErrorStatus status = AddBlock(*this, newBlockName, sourceDb->insbase(), target); status != Acad::eOk) {
    return status;
  }
  kvs::testing::record("host.xrefs", "insert",
                       Utf8(View(newBlockName)) + (replacing ? " replacing " + ObjectAccess::Name(target) : " new"));
  const AcGeMatrix3d identity;
  EditorEvents::Fire("beginInsert", DbName(this) + " " + DbName(sourceDb),
                     [&](AcEditorReactor& r) { r.beginInsert(this, identity, sourceDb); });
  AcDbIdMapping map;
  map.kvsSetContext(AcDb::kDcInsert);
  Acad::ErrorStatus status = Run(*sourceDb, *this, map, ModelSpaceEntities(*sourceDb), target, nullptr, "host.insert");
  if (status == Acad::eOk && replacing) status = FinishReplacement(target, former, newBlockName);
  if (status != Acad::eOk) {
    if (!replacing) ObjectAccess::Erase(target);
    EditorEvents::Fire("abortInsert", DbName(this), [&](AcEditorReactor& r) { r.abortInsert(this); });
    return status;
  }
  EditorEvents::Fire("endInsert", DbName(this), [&](AcEditorReactor& r) { r.endInsert(this); });
  blockId = target;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDatabase::insert(const AcGeMatrix3d& xform, AcDbDatabase* sourceDb, bool) {
  if (!sourceDb || sourceDb == this || !DatabaseRegistry::Instance().IsLive(sourceDb)) return Acad::eInvalidInput;
  const std::vector<AcDbObjectId> ids = ModelSpaceEntities(*sourceDb);
  EditorEvents::Fire("beginInsert", DbName(this) + " " + DbName(sourceDb),
                     [&](AcEditorReactor& r) { r.beginInsert(this, xform, sourceDb); });
  AcDbIdMapping map;
  map.kvsSetContext(AcDb::kDcInsert);
  const bool identity = xform.isIdentity();
  const Acad::ErrorStatus status =
      Run(*sourceDb, *this, map, ids, modelSpaceId(), identity ? nullptr : &xform, "host.insert");
  if (status != Acad::eOk) {
    EditorEvents::Fire("abortInsert", DbName(this), [&](AcEditorReactor& r) { r.abortInsert(this); });
    return status;
  }
  EditorEvents::Fire("endInsert", DbName(this), [&](AcEditorReactor& r) { r.endInsert(this); });
  return Acad::eOk;
}

namespace {

// A clone of the database's entities into one of its block records, with the context given.
Acad::ErrorStatus CloneWithin(AcDbDatabase& database, const AcDbObjectIdArray& objectIds, const AcDbObjectId& owner,
                              AcDbIdMapping& idMap, AcDb::DeepCloneType context, const char* faultPoint) {
  const std::vector<AcDbObjectId> ids = IdsOf(objectIds);
  const AcDbStub* block = ObjectAccess::Stub(owner);
  if (!CloneableEntities(database, ids) || !block || block->database != &database ||
      !AcDbBlockTableRecord::cast(block->object) || block->erased || block->permanentlyErased)
    return Acad::eInvalidInput;
  idMap.kvsSetContext(context);
  return Run(database, database, idMap, ids, owner, nullptr, faultPoint);
}

}  // namespace

Acad::ErrorStatus AcDbDatabase::deepCloneObjects(const AcDbObjectIdArray& objectIds, const AcDbObjectId& owner,
                                                 AcDbIdMapping& idMap) {
  return CloneWithin(*this, objectIds, owner, idMap, AcDb::kDcCopy, nullptr);
}

Acad::ErrorStatus kvs::testing::host::runDeepClone(const AcDbObjectIdArray& ids, const AcDbObjectId& block,
                                                   AcDb::DeepCloneType context, AcDbIdMapping& map) {
  AcDbDatabase* database = block.database();
  if (!database) return Acad::eInvalidInput;
  return CloneWithin(*database, ids, block, map, context, "host.clone");
}

namespace {

// The source's name of a symbol table record ("" when it cannot be read).
std::u16string RecordName(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) return {};
  const ACHAR* name = nullptr;
  if (auto* record = AcDbSymbolTableRecord::cast(object)) record->getName(name);
  std::u16string text = name ? name : u"";
  object->close();
  return text;
}

}  // namespace

Acad::ErrorStatus AcDbDatabase::wblockCloneObjects(const AcDbObjectIdArray& objectIds, const AcDbObjectId& owner,
                                                   AcDbIdMapping& idMap, AcDb::DuplicateRecordCloning drc, bool) {
  const std::vector<AcDbObjectId> ids = IdsOf(objectIds);
  const AcDbStub* ownerStub = ObjectAccess::Stub(owner);
  if (ids.empty() || !ownerStub || ownerStub->database != this || ownerStub->erased || ownerStub->permanentlyErased)
    return Acad::eInvalidInput;
  const AcDbStub* first = ObjectAccess::Stub(ids.front());
  AcDbDatabase* source = first ? first->database : nullptr;
  if (!source || source == this) return Acad::eInvalidInput;
  const auto* table = AcDbSymbolTable::cast(ownerStub->object);
  if (!table && (!AcDbBlockTableRecord::cast(ownerStub->object) || !CloneableEntities(*source, ids)))
    return Acad::eInvalidInput;
  // Records: each of the owner's kind; one whose name the table holds is mapped onto it (or refused).
  std::vector<AcDbObjectId> cloned = table ? std::vector<AcDbObjectId>{} : ids;
  std::vector<AcDbIdPair> kept;
  for (std::size_t i = 0; table && i < ids.size(); ++i) {
    const AcDbObjectId& id = ids[i];
    const AcDbStub* stub = ObjectAccess::Stub(id);
    const auto* record = stub ? AcDbSymbolTableRecord::cast(stub->object) : nullptr;
    const AcDbStub* sourceTable = record ? ObjectAccess::Stub(record->ownerId()) : nullptr;
    if (!record || stub->database != source || stub->erased || stub->permanentlyErased || !sourceTable ||
        !sourceTable->object || sourceTable->object->isA() != table->isA())
      return Acad::eInvalidInput;
    AcDbObjectId existing;
    if (table->getAt(RecordName(id).c_str(), existing) != Acad::eOk) {
      cloned.push_back(id);
      continue;
    }
    if (drc != AcDb::kDrcIgnore && drc != AcDb::kDrcNotApplicable) return Acad::eNotImplementedYet;
    kept.emplace_back(id, existing, false, true);
  }
  idMap.kvsSetContext(AcDb::kDcWblkObjects);
  for (const AcDbIdPair& pair : kept) idMap.assign(pair);
  if (cloned.empty()) return Acad::eOk;
  return Run(*source, *this, idMap, cloned, owner, nullptr, nullptr);
}

Acad::ErrorStatus AcDbObject::deepClone(AcDbObject* pOwnerObject, AcDbObject*& pClonedObject, AcDbIdMapping& idMap,
                                        bool isPrimary) const {
  pClonedObject = nullptr;
  DeepClone* running = DeepClone::RunningOn(idMap);
  if (!running) return Acad::eNotApplicable;
  if (!pOwnerObject) return Acad::eInvalidInput;
  if (!isReadEnabled()) return Acad::eInvalidInput;
  return running->CloneInto(*this, *pOwnerObject, isPrimary, pClonedObject);
}
