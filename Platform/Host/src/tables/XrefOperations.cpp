// External references as the editor works on them: attach, reload, bind, the path of a reference, the
// file lock of a reference edited in place and the restore of its symbols.
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdXref.h>
#include <Host/Testing/XrefTesting.h>

#include "db/DatabaseRegistry.h"
#include "tables/HostNames.h"

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Journal.h>

#include <memory>
#include <optional>
#include <string>

using kvs::standin::host::Utf8;
using kvs::standin::host::View;

namespace {

// The operations below share this one journal channel and differ in kind, such as "reload" or
// "bind".
void Record(const char* kind, const std::string& text) {
  kvs::testing::record("host.xrefs", kind, text);
}

// The armed status of "host.xref.<op>" for the block name, as an error status (0: eInvalidInput).
std::optional<Acad::ErrorStatus> Fault(const char* op, const std::string& name) {
  // The operation completes the key: "reload" is looked up as "host.xref.reload", with the block
  // name as the second argument.
  const auto fault = kvs::testing::faults().check(std::string("host.xref.") + op, name);
  if (!fault) return std::nullopt;
  return kvs::standin::host::InjectedStatus(*fault);
}

// A record that yields no name gives an empty string, so callers need no null check.
std::string NameOf(const AcDbBlockTableRecord& record) {
  const ACHAR* name = nullptr;
  record.getName(name);
  return Utf8(View(name ? name : u""));
}

// What the operations need of a reference block of the database, read with the record closed again.
struct XrefInfo {
  std::u16string name;
  std::u16string path;
  bool overlay = false;
  bool resolved = false;
  // A plain pointer that this struct does not own. It can be null, which acdbBindXrefs tests for.
  AcDbDatabase* database = nullptr;
};

// Reads the reference block id of database; eInvalidInput for anything else.
Acad::ErrorStatus ReadXref(const AcDbObjectId& id, AcDbDatabase* database, XrefInfo& info) {
  // An id from another database is refused before anything is opened.
  if (id.isNull() || id.database() != database) return Acad::eInvalidInput;
  AcDbObject* object = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForRead); status != Acad::eOk)
    return status;
  const auto* record = AcDbBlockTableRecord::cast(object);
  // The cast gives null for an object that is not a block record, and such an object then counts
  // as no reference.
  const bool isXref = record && record->isFromExternalReference();
  if (isXref) {
    const ACHAR* path = nullptr;
    record->pathName(path);
    const ACHAR* name = nullptr;
    record->getName(name);
    // The texts are copied while the record is open, so info does not depend on the record's own
    // pointers after close.
    info.name = name ? name : u"";
    info.path = path ? path : u"";
    info.overlay = record->isFromOverlayReference();
    info.resolved = record->xrefStatus() == AcDb::kXrfResolved;
    info.database = record->xrefDatabase(true);
  }
  // Closed on both outcomes, before the result is returned. Reload opens the same record for write
  // afterwards and relies on this read being over.
  object->close();
  return isXref ? Acad::eOk : Acad::eInvalidInput;
}

// The result can still be null when there is no working database, so the caller has to check it.
AcDbDatabase* OrWorking(AcDbDatabase* database) {
  return database ? database : acdbHostApplicationServices()->workingDatabase();
}

// Reloads one reference: a new side database read from its path takes the former one's place.
Acad::ErrorStatus Reload(const AcDbObjectId& id, AcDbDatabase* database) {
  XrefInfo info;
  if (Acad::ErrorStatus status = ReadXref(id, database, info); status != Acad::eOk) return status;
  if (auto fault = Fault("reload", Utf8(info.name))) return *fault;
  std::unique_ptr<AcDbDatabase> side(new AcDbDatabase(true, true));
  // The file is read before the record is opened for write. If reading fails, the block keeps its
  // former database and the unique_ptr deletes the new one.
  if (Acad::ErrorStatus status = side->readDwgFile(info.path.c_str()); status != Acad::eOk) return status;
  AcDbObject* object = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForWrite); status != Acad::eOk)
    return status;
  // Must come before side.release() below, after which side is null. The cast there needs no
  // check, as ReadXref has already found a block record under this id.
  side->kvsSetXrefBlockId(id);
  AcDbBlockTableRecord::cast(object)->kvsSetExternalReference(info.overlay, AcDb::kXrfResolved,
                                                              info.path.c_str(), side.release());
  object->close();
  Record("reload", Utf8(info.name));
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus acdbSetXrefPathName(AcDbBlockTableRecord* record, const ACHAR* path) {
  if (!record || !path || !record->isFromExternalReference()) return Acad::eInvalidInput;
  // A record with a null id may be changed without being opened; one that has an id must be open
  // for write.
  if (!record->objectId().isNull() && !record->isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (auto fault = Fault("setPath", NameOf(*record))) return *fault;
  // Only the path is new. The overlay flag, status and side database are read from the record and
  // handed back as they were, and nothing here loads the file at the new path.
  record->kvsSetExternalReference(record->isFromOverlayReference(), record->xrefStatus(), path,
                                  record->xrefDatabase(true));
  return Acad::eOk;
}

Acad::ErrorStatus acdbAttachXref(AcDbDatabase* database, const ACHAR* path, const ACHAR* blockName,
                                 AcDbObjectId& xrefBlockId) {
  // Cleared first, so the early returns below never leave the caller with an old id.
  xrefBlockId.setNull();
  if (!database) return Acad::eNoDatabase;
  // The block name must not be empty, while for the path only null is refused here.
  if (!path || !blockName || !*blockName) return Acad::eInvalidInput;
  if (auto fault = Fault("attach", Utf8(View(blockName)))) return *fault;
  // The callee takes the block name before the path, the reverse of this function's own order.
  return kvs::testing::host::attachXref(database, blockName, path, false, true, &xrefBlockId);
}

Acad::ErrorStatus acedXrefReload(const AcDbObjectIdArray& xrefBlockIds, bool, AcDbDatabase* hostDatabase) {
  AcDbDatabase* database = OrWorking(hostDatabase);
  if (!database) return Acad::eNoDatabase;
  // Stops at the first failure without undoing earlier work: if the second of three ids fails, the
  // first stays reloaded and the third is not tried.
  for (int i = 0; i < xrefBlockIds.length(); ++i)
    if (Acad::ErrorStatus status = Reload(xrefBlockIds[i], database); status != Acad::eOk) return status;
  return Acad::eOk;
}

Acad::ErrorStatus acdbBindXrefs(AcDbDatabase* database, const AcDbObjectIdArray& xrefBlockIds,
                                bool insertBind, bool allowUnresolved, bool) {
  if (!database) return Acad::eNoDatabase;
  for (int i = 0; i < xrefBlockIds.length(); ++i) {
    XrefInfo info;
    // An id that is no reference of this database ends the call even when allowUnresolved is set;
    // that flag covers only real references that are not resolved.
    if (Acad::ErrorStatus status = ReadXref(xrefBlockIds[i], database, info); status != Acad::eOk)
      return status;
    // A skipped reference leaves no journal entry, and the loop goes on with the next id. Without
    // allowUnresolved it ends the call, with earlier binds left in place.
    if (!info.resolved || !info.database) {
      if (allowUnresolved) continue;
      return Acad::eInvalidInput;
    }
    if (auto fault = Fault("bind", Utf8(info.name))) return *fault;
    AcDbObjectId bound;
    if (Acad::ErrorStatus status = database->insert(bound, info.name.c_str(), info.database, xrefBlockIds[i]);
        status != Acad::eOk)
      return status;
    Record("bind", Utf8(info.name) + (insertBind ? " insert" : " bind"));
  }
  return Acad::eOk;
}

namespace {

Acad::ErrorStatus RecordSymbols(const char* kind, AcDbDatabase* database) {
  // A null database gives eInvalidInput here, not the eNoDatabase that attaching and binding
  // return.
  if (!database) return Acad::eInvalidInput;
  Record(kind, kvs::standin::host::DatabaseRegistry::Instance().Name(database));
  return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus acdbRestoreOriginalXrefSymbols(AcDbDatabase* xrefDatabase) {
  return RecordSymbols("restoreOriginalSymbols", xrefDatabase);
}

Acad::ErrorStatus acdbRestoreForwardingXrefSymbols(AcDbDatabase* xrefDatabase) {
  return RecordSymbols("restoreForwardingSymbols", xrefDatabase);
}

// Lets a lock end with its scope when the caller has not released it.
AcEdXrefFileLock::~AcEdXrefFileLock() {
  if (isLocked()) releaseFile();
}

Acad::ErrorStatus AcEdXrefFileLock::lockFile(const AcDbObjectId& xrefBlockId) {
  // One object holds one lock at a time, so even a second call for the same block is refused until
  // releaseFile.
  if (isLocked()) return Acad::eWasOpenForWrite;
  XrefInfo info;
  // The id's own database is passed, so the match test in ReadXref holds by itself; a null id or a
  // block that is no reference is still refused.
  if (Acad::ErrorStatus status = ReadXref(xrefBlockId, xrefBlockId.database(), info); status != Acad::eOk)
    return status;
  if (auto fault = Fault("lock", Utf8(info.name))) return *fault;
  m_locked = xrefBlockId;
  Record("lock", Utf8(info.name));
  return Acad::eOk;
}

Acad::ErrorStatus AcEdXrefFileLock::releaseFile() {
  if (!isLocked()) return Acad::eNotApplicable;
  XrefInfo info;
  // Done before m_locked is cleared, as the id is needed to find the name. The status is ignored
  // on purpose of release: if the block can no longer be read, the lock still ends and the journal
  // gets an empty name.
  ReadXref(m_locked, m_locked.database(), info);
  m_locked.setNull();
  Record("release", Utf8(info.name));
  return Acad::eOk;
}
