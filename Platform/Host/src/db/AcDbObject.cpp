// Database objects and entities: identity, open state, erase, and the plain open of an id.
#include <Host/AcDb.h>

#include "db/ObjectAccess.h"
#include "db/ObjectReactors.h"
#include "rx/HostClass.h"
#include "xdata/XdataStore.h"

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <set>

using kvs::standin::host::ObjectAccess;

KVS_HOST_DEFINE_ABSTRACT_CLASS(AcDbObject, AcRxObject)
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcDbEntity, AcDbObject)

namespace {

// Logs the misuse without throwing: it is found while a destructor runs.
void LogMisuse(const std::string& message) { kvs::testing::logMisuse(message); }

// The objects that are not resident and were erased by their maker (an object keeps its erased flag in
// its stub once resident).
std::set<const AcDbObject*>& ErasedInMemory() {
  static auto* objects = new std::set<const AcDbObject*>;  // never destroyed: objects may outlive statics
  return *objects;
}

}  // namespace

AcDbObject::AcDbObject() = default;

AcDbObject::~AcDbObject() {
  ErasedInMemory().erase(this);
  kvs::standin::host::XdataStore::Free(m_pXdata);
  delete m_pReactors;
  if (!m_pStub || m_deletedByDatabase) return;
  LogMisuse("delete of the resident object " + ObjectAccess::Name(*this));
  // The stub forgets the object, so its id answers as a purged one instead of dangling.
  m_pStub->object = nullptr;
  m_pStub->permanentlyErased = true;
  m_readCount = m_notifyCount = m_transactionMode = 0;
  m_writeOpen = false;
  ObjectAccess::SetHold(*this, 0);
}

AcDbObjectId AcDbObject::objectId() const { return ObjectAccess::Id(m_pStub); }

Acad::ErrorStatus AcDbObject::setOwnerId(AcDbObjectId ownerId) {
  assertWriteEnabled(false, false);
  m_ownerId = ownerId;
  return Acad::eOk;
}

AcDbDatabase* AcDbObject::database() const { return m_pStub ? m_pStub->database : nullptr; }

void AcDbObject::getAcDbHandle(AcDbHandle& handle) const { handle = m_pStub ? m_pStub->handle : 0; }

bool AcDbObject::isErased() const {
  if (!m_pStub) return ErasedInMemory().count(this) > 0;
  return m_pStub->erased || m_pStub->permanentlyErased;
}

bool AcDbObject::isReadEnabled() const {
  return m_readCount > 0 || m_writeOpen || m_transactionMode > 0 || ObjectAccess::FilingIn(*this);
}

bool AcDbObject::isWriteEnabled() const {
  return m_writeOpen || m_transactionMode == 2 || ObjectAccess::FilingIn(*this);
}

Acad::ErrorStatus AcDbObject::close() { return ObjectAccess::Close(*this); }

Acad::ErrorStatus AcDbObject::erase(bool erasing) {
  // An object that is not resident is its maker's, as for writes: its erased state is kept in memory
  // (no reactor hears of it).
  if (!m_pStub) {
    if (isErased() == erasing) return erasing ? Acad::eWasErased : Acad::eOk;
    if (Acad::ErrorStatus status = subErase(erasing); status != Acad::eOk) return status;
    if (erasing)
      ErasedInMemory().insert(this);
    else
      ErasedInMemory().erase(this);
    return Acad::eOk;
  }
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (isErased() == erasing) return erasing ? Acad::eWasErased : Acad::eOk;
  ObjectAccess::NoteWrite(*this);
  if (Acad::ErrorStatus status = subErase(erasing); status != Acad::eOk) return status;
  ObjectAccess::SetErasedFlag(*this, erasing);
  m_modified = true;
  kvs::testing::record("host.undo", erasing ? "erase" : "unerase", ObjectAccess::Name(*this));
  ObjectAccess::NotifyErased(*this, erasing);
  AcDbDatabase* db = database();
  if (!db) return Acad::eOk;
  ObjectAccess::Table(*db).SetChanged(true);
  kvs::testing::record("host.events", "objectErased", ObjectAccess::Name(*this) + (erasing ? " 1" : " 0"));
  ObjectAccess::Table(*db).Notify([&](AcDbDatabaseReactor& r) { r.objectErased(db, this, erasing); });
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
  if (m_writeOpen) return Acad::eOk;
  if (m_readCount == 0) kvs::testing::misuse("upgradeOpen of " + ObjectAccess::Name(*this) + " not open for read");
  if (m_readCount > 1 || m_transactionMode > 0) return Acad::eWasOpenForRead;
  if (!ObjectAccess::WriteAllowed(database())) return Acad::eLockViolation;
  if (ObjectAccess::OnLockedLayer(*this)) return Acad::eOnLockedLayer;
  m_readCount = 0;
  m_writeOpen = true;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
  if (!m_writeOpen) kvs::testing::misuse("downgradeOpen of " + ObjectAccess::Name(*this) + " not open for write");
  if (m_modified) ObjectAccess::CloseNotifications(*this);
  m_writeOpen = false;
  m_new = false;
  m_readCount = 1;
  return Acad::eOk;
}

void AcDbObject::assertReadEnabled() const {
  // An object that is not resident yet belongs to its maker alone, as for writes.
  if (m_pStub && !isReadEnabled() && !isNotifying())
    kvs::testing::misuse("read of " + ObjectAccess::Name(*this) + " while not open");
}

void AcDbObject::assertWriteEnabled(bool autoUndo, bool recordModified) {
  // An object that is not resident yet belongs to its maker alone; one that a drawing reader is filing
  // in belongs to the reader (a read is no change).
  if (!m_pStub || m_pStub->filingIn) return;
  if (!isWriteEnabled())
    kvs::testing::misuse("write through " + ObjectAccess::Name(*this) + " while not open for write");
  ObjectAccess::NoteWrite(*this);
  if (recordModified) m_modified = true;
  AcDbDatabase* db = database();
  const bool undo = autoUndo && db && db->undoRecording();
  kvs::testing::record("host.undo", "modify",
                       ObjectAccess::Name(*this) + (undo ? " undo=1" : " undo=0") +
                           (recordModified ? " modified=1" : " modified=0"));
}

Acad::ErrorStatus AcDbObject::handOverTo(AcDbObject* newObject, Adesk::Boolean keepXData, Adesk::Boolean keepExtDict) {
  if (!newObject || newObject == this || newObject->m_pStub) return Acad::eInvalidInput;
  if (!m_pStub) return Acad::eNoDatabase;
  if (!m_writeOpen || m_notifyCount > 0 || m_transactionMode > 0) return Acad::eNotOpenForWrite;
  if (auto injected = kvs::testing::faults().check("host.handOver", ObjectAccess::Name(*this))) {
    const auto status = static_cast<Acad::ErrorStatus>(*injected);
    return status == Acad::eOk || status == Acad::eObjectToBeDeleted ? Acad::eInvalidInput : status;
  }
  // A class refusal never reads as a hand-over done.
  if (Acad::ErrorStatus status = subHandOverTo(newObject); status != Acad::eOk)
    return status == Acad::eObjectToBeDeleted ? Acad::eInvalidInput : status;
  AcDbStub* stub = m_pStub;
  stub->object = newObject;
  newObject->m_pStub = stub;
  newObject->m_ownerId = m_ownerId;
  newObject->m_writeOpen = true;
  newObject->m_modified = true;
  if (keepXData) {
    kvs::standin::host::XdataStore::Free(newObject->m_pXdata);
    newObject->m_pXdata = m_pXdata;
    m_pXdata = nullptr;
  }
  if (keepExtDict) newObject->m_extensionDictionary = m_extensionDictionary;
  // The reactors follow the id.
  delete newObject->m_pReactors;
  newObject->m_pReactors = m_pReactors;
  m_pReactors = nullptr;
  m_pStub = nullptr;
  m_writeOpen = false;
  m_modified = false;
  // Refreshes the open-object tracking of both.
  ObjectAccess::SetHold(*this, 0);
  ObjectAccess::SetHold(*newObject, 0);
  kvs::testing::record("host.events", "handOver", stub->name);
  return Acad::eObjectToBeDeleted;
}

Acad::ErrorStatus AcDbObject::subOpen(AcDb::OpenMode) { return Acad::eOk; }

Acad::ErrorStatus AcDbObject::subClose() { return Acad::eOk; }

Acad::ErrorStatus AcDbObject::subErase(bool) { return Acad::eOk; }

Acad::ErrorStatus AcDbObject::subHandOverTo(AcDbObject*) { return Acad::eOk; }

Acad::ErrorStatus AcDbEntity::draw() {
  kvs::testing::record("host.gfx", "draw", ObjectAccess::Name(*this));
  return Acad::eOk;
}

void AcDbEntity::recordGraphicsModified(bool setModified) {
  if (!setModified) return;
  assertWriteEnabled(false, false);
  kvs::testing::record("host.gfx", "recordGraphicsModified", ObjectAccess::Name(*this));
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  return ObjectAccess::Open(object, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenObject(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
  entity = nullptr;
  if (ObjectAccess::CheckExists(id, true) == Acad::eOk && !dynamic_cast<AcDbEntity*>(ObjectAccess::Stub(id)->object))
    return Acad::eNotThatKindOfClass;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = ObjectAccess::Open(object, id, mode, openErased);
  entity = static_cast<AcDbEntity*>(object);
  return status;
}
