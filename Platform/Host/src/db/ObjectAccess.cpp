// The host's object internals: stubs behind ids, the open rules, transaction holds and the end check.
#include "db/ObjectAccess.h"

#include "db/TransactionStack.h"
#include "docs/DocumentList.h"

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <set>

namespace kvs::standin::host {

namespace {

std::set<AcDbObject*>& OpenObjects() {
  static auto* objects = new std::set<AcDbObject*>;  // never destroyed: objects may outlive statics
  return *objects;
}

bool AnyOpen(const AcDbObject& object) {
  return object.isReadEnabled() || object.isNotifying();
}

}  // namespace

std::string ObjectAccess::Name(const AcDbObjectId& id) {
  const AcDbStub* stub = Stub(id);
  return stub ? stub->name : "null";
}

std::string ObjectAccess::Name(const AcDbObject& object) {
  return object.m_pStub ? object.m_pStub->name : "new";
}

Acad::ErrorStatus ObjectAccess::CheckExists(const AcDbObjectId& id, bool openErased) {
  const AcDbStub* stub = Stub(id);
  if (!stub || !stub->database || !stub->object) return Acad::eNullObjectId;
  if (stub->permanentlyErased) return Acad::ePermanentlyErased;
  if (stub->erased && !openErased) return Acad::eWasErased;
  return Acad::eOk;
}

bool ObjectAccess::WriteAllowed(const AcDbDatabase* database) {
  return DocumentList::Instance().IsWriteLocked(database);
}

Acad::ErrorStatus ObjectAccess::Open(AcDbObject*& object, const AcDbObjectId& id, AcDb::OpenMode mode,
                                     bool openErased) {
  object = nullptr;
  if (auto injected = kvs::testing::faults().check("host.open", Name(id)))
    return static_cast<Acad::ErrorStatus>(*injected);
  if (Acad::ErrorStatus status = CheckExists(id, openErased); status != Acad::eOk) return status;
  AcDbObject& target = *Stub(id)->object;
  if (Stub(id)->filingIn) return Acad::eWasOpenForWrite;  // the drawing reader holds it
  if (target.m_notifyCount > 0) return Acad::eWasOpenForNotify;
  const bool writeHeld = target.m_writeOpen || target.m_transactionMode == 2;
  if (mode != AcDb::kForNotify && writeHeld) return Acad::eWasOpenForWrite;
  const bool readHeld = target.m_readCount > 0 || target.m_transactionMode == 1;
  if (mode == AcDb::kForWrite && readHeld) return Acad::eWasOpenForRead;
  if (mode == AcDb::kForWrite && !WriteAllowed(target.m_pStub->database)) return Acad::eLockViolation;
  if (Acad::ErrorStatus status = target.subOpen(mode); status != Acad::eOk) return status;
  if (mode == AcDb::kForRead) ++target.m_readCount;
  if (mode == AcDb::kForWrite) target.m_writeOpen = true;
  if (mode == AcDb::kForNotify) ++target.m_notifyCount;
  Track(target);
  object = &target;
  return Acad::eOk;
}

Acad::ErrorStatus ObjectAccess::Erase(const AcDbObjectId& id) {
  AcDbObject* object = nullptr;
  Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForWrite);
  if (status != Acad::eOk) return status;
  status = object->erase();
  object->close();
  return status;
}

Acad::ErrorStatus ObjectAccess::Close(AcDbObject& object) {
  if (object.m_notifyCount > 0) {
    --object.m_notifyCount;
  } else if (object.m_writeOpen) {
    // The class's close runs while the object is still open for write, as the host runs it.
    const bool modified = object.m_modified;
    if (modified) object.subClose();
    object.m_writeOpen = false;
    object.m_new = false;
    if (modified) CloseNotifications(object, false);
  } else if (object.m_readCount > 0) {
    --object.m_readCount;
  } else {
    kvs::testing::misuse("close of " + Name(object) + " that is not open");
  }
  Track(object);
  // The injected status comes after the object is closed, so a caller's failure path leaves nothing open.
  if (auto injected = kvs::testing::faults().check("host.close", Name(object)))
    return static_cast<Acad::ErrorStatus>(*injected);
  return Acad::eOk;
}

void ObjectAccess::SetHold(AcDbObject& object, int mode) {
  object.m_transactionMode = mode;
  Track(object);
}

void ObjectAccess::ReleaseHold(AcDbObject& object, bool notify) {
  const bool wrote = object.m_transactionMode == 2;
  const bool closing = notify && wrote && object.m_modified && !object.m_writeOpen;
  if (closing) object.subClose();
  object.m_transactionMode = 0;
  if (!object.m_writeOpen) object.m_new = false;
  if (closing) CloseNotifications(object, false);
  Track(object);
}

void ObjectAccess::NoteWrite(AcDbObject& object) {
  AcDbDatabase* database = object.database();
  if (object.m_transactionMode == 2 && database) Table(*database).Stack().NoteWrite(object);
}

bool ObjectAccess::TakeWriteOpen(AcDbObject& object) {
  if (!object.m_writeOpen) return false;
  object.m_writeOpen = false;
  object.m_transactionMode = 2;
  return true;
}

void ObjectAccess::SetErasedFlag(AcDbObject& object, bool erased) {
  if (object.m_pStub) object.m_pStub->erased = erased;
}

void ObjectAccess::CloseNotifications(AcDbObject& object, bool runSubClose) {
  if (runSubClose) object.subClose();
  object.m_modified = false;
  if (!Reactors(object).empty()) {
    // The object is notifying while its reactors hear of it: they may read it, nobody may open it.
    ++object.m_notifyCount;
    Track(object);
    struct EndNotifying {
      AcDbObject& object;
      ~EndNotifying() {
        --object.m_notifyCount;
        Track(object);
      }
    } end{object};
    NotifyPersistent(object, "modified", "", [](AcDbObject& r, const AcDbObject& o, bool) { r.modified(&o); }, false);
  }
  AcDbDatabase* database = object.database();
  if (!database) return;
  kvs::testing::record("host.events", "objectModified", Name(object));
  Table(*database).Notify([&](AcDbDatabaseReactor& r) { r.objectModified(database, &object); });
}

void ObjectAccess::MakeResident(AcDbObject& object, AcDbStub* stub) {
  object.m_pStub = stub;
  object.m_writeOpen = true;
  object.m_new = true;
  Track(object);
}

void ObjectAccess::BeginFilingIn(AcDbObject& object, AcDbStub* stub, bool erased) {
  object.m_pStub = stub;
  stub->erased = erased;
  stub->filingIn = true;
}

void ObjectAccess::MakeResidentClosed(AcDbObject& object, AcDbStub* stub) {
  object.m_pStub = stub;
  object.m_modified = false;
}

void ObjectAccess::DeleteByDatabase(AcDbObject* object) {
  object->m_deletedByDatabase = true;
  OpenObjects().erase(object);
  delete object;
}

std::vector<std::string> ObjectAccess::OpenObjectLines() {
  std::vector<std::string> lines;
  for (const AcDbObject* object : OpenObjects()) {
    std::string state;
    if (object->m_readCount) state += " read " + std::to_string(object->m_readCount);
    if (object->m_writeOpen) state += " write";
    if (object->m_notifyCount) state += " notify " + std::to_string(object->m_notifyCount);
    if (object->m_transactionMode) state += object->m_transactionMode == 2 ? " held write" : " held read";
    lines.push_back(Name(*object) + " left open:" + state);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

void ObjectAccess::Track(AcDbObject& object) {
  if (AnyOpen(object))
    OpenObjects().insert(&object);
  else
    OpenObjects().erase(&object);
}

}  // namespace kvs::standin::host
