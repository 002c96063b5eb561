// External references: the reference state of block records, the references to a block, detaching a
// reference and the test control that attaches a saved drawing.
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSubent.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcEdXref.h>
#include <Host/Testing/XrefTesting.h>

#include "db/ObjectAccess.h"
#include "db/ObjectTable.h"
#include "tables/HostNames.h"

#include <Windows/Testing/Journal.h>

using kvs::standin::host::ObjectAccess;
using kvs::standin::host::Utf8;
using kvs::standin::host::View;

namespace {

// Keeps the state of an external reference on the block record itself: a flag, the overlay mark, a
// status, the path and a side database the record owns. attachXref builds such a record, reading
// the side database first when a resolved reference is asked for. acedXrefDetach finds the record
// by name, erases the block references to it and then the record. A side database that is replaced
// or cleared is first set aside as retired and deleted later. Both operations leave an entry in
// the journal.
void Record(const char* kind, const std::string& text) { kvs::testing::record("host.xrefs", kind, text); }

}  // namespace

AcDbBlockTableRecord::~AcDbBlockTableRecord() {
  delete m_xref.database;
  delete m_xref.retired;
}

// Clearing the flag resets overlay, status and path but leaves m_xref.database alone;
// kvsClearExternalReference retires the database before it calls this.
void AcDbBlockTableRecord::kvsSetFromExternalReference(bool fromXref) {
  m_fromXref = fromXref;
  if (fromXref) return;
  m_xref.overlay = false;
  m_xref.status = AcDb::kXrfUnresolved;
  m_xref.path.clear();
}

// The pointer leads into the record's own string, so it holds only until the path changes or the
// record is destroyed. Without a path it points to an empty text, not null.
Acad::ErrorStatus AcDbBlockTableRecord::pathName(const ACHAR*& path) const {
  path = m_xref.path.c_str();
  return Acad::eOk;
}

// Even with includeUnresolved the answer may be null, as an unresolved reference can be attached
// without a database.
AcDbDatabase* AcDbBlockTableRecord::xrefDatabase(bool includeUnresolved) const {
  if (!m_fromXref) return nullptr;
  if (m_xref.status != AcDb::kXrfResolved && !includeUnresolved) return nullptr;
  return m_xref.database;
}

// The record takes ownership of xrefDb and deletes it in the end, so the caller must not.
void AcDbBlockTableRecord::kvsSetExternalReference(bool overlay, AcDb::XrefStatus status, const ACHAR* path,
                                                   AcDbDatabase* xrefDb) {
  // A record that is in no database yet has no stub and cannot be open for write, so the check is
  // made only for one that has.
  if (ObjectAccess::Stub(*this)) assertWriteEnabled();
  // Passing the database already held must not retire it, or the destructor would delete it twice.
  // One retired database is kept at a time: with A held, setting B retires A, and setting C then
  // deletes A and retires B.
  if (m_xref.database && m_xref.database != xrefDb) {
    delete m_xref.retired;
    m_xref.retired = m_xref.database;
  }
  m_fromXref = true;
  m_xref.overlay = overlay;
  m_xref.status = status;
  m_xref.path = path ? path : u"";
  m_xref.database = xrefDb;
}

void AcDbBlockTableRecord::kvsClearExternalReference() {
  if (ObjectAccess::Stub(*this)) assertWriteEnabled();
  if (m_xref.database) {
    delete m_xref.retired;
    m_xref.retired = m_xref.database;
    m_xref.database = nullptr;
  }
  kvsSetFromExternalReference(false);
}

Acad::ErrorStatus AcDbBlockTableRecord::getBlockReferenceIds(AcDbObjectIdArray& ids, bool, bool) const {
  ids.setLogicalLength(0);
  AcDbDatabase* db = database();
  if (!db) return Acad::eNoDatabase;
  const AcDbObjectId self = objectId();
  // The references are found by walking the stubs of the whole database, so the cost grows with
  // the drawing and not with the number of references.
  for (AcDbStub* stub : ObjectAccess::Table(*db).StubsInOrder()) {
    if (!stub || stub->erased || stub->permanentlyErased) continue;
    const auto* reference = AcDbBlockReference::cast(stub->object);
    if (reference && reference->blockTableRecord() == self) ids.append(ObjectAccess::Id(stub));
  }
  return Acad::eOk;
}

namespace {

// The id of the block record named name, or the lookup's status.
Acad::ErrorStatus FindBlock(AcDbDatabase& database, const ACHAR* name, AcDbObjectId& id) {
  AcDbBlockTable* table = nullptr;
  if (Acad::ErrorStatus status = database.getBlockTable(table, AcDb::kForRead); status != Acad::eOk) return status;
  const Acad::ErrorStatus status = table->getAt(name, id);
  table->close();
  return status;
}

}  // namespace

Acad::ErrorStatus acedXrefDetach(const ACHAR* xrefBlockName, bool, AcDbDatabase* hostDatabase) {
  AcDbDatabase* db = hostDatabase ? hostDatabase : acdbHostApplicationServices()->workingDatabase();
  if (!db) return Acad::eNoDatabase;
  if (!xrefBlockName || !*xrefBlockName) return Acad::eInvalidInput;
  Record("detach", Utf8(View(xrefBlockName)));
  AcDbObjectId blockId;
  if (Acad::ErrorStatus status = FindBlock(*db, xrefBlockName, blockId); status != Acad::eOk) return status;
  AcDbObject* object = nullptr;
  if (Acad::ErrorStatus status = acdbOpenObject(object, blockId, AcDb::kForRead); status != Acad::eOk) return status;
  const auto* block = AcDbBlockTableRecord::cast(object);
  AcDbObjectIdArray references;
  const bool isReference = block && block->isFromExternalReference();
  if (isReference) block->getBlockReferenceIds(references);
  // The references are gathered while the block is open; it is then closed ahead of either return
  // and of its own erasure.
  object->close();
  if (!isReference) return Acad::eInvalidInput;
  // References go before the record they point to, so a failure here leaves the block in place for
  // those that remain.
  for (int i = 0; i < references.length(); ++i)
    if (Acad::ErrorStatus status = ObjectAccess::Erase(references[i]); status != Acad::eOk) return status;
  return ObjectAccess::Erase(blockId);
}

namespace kvs::testing::host {

Acad::ErrorStatus attachXref(AcDbDatabase* database, const ACHAR* name, const ACHAR* path, bool overlay, bool resolved,
                             AcDbObjectId* blockId) {
  if (blockId) blockId->setNull();
  if (!database || !name || !*name || !path) return Acad::eInvalidInput;
  AcDbDatabase* side = nullptr;
  if (resolved) {
    side = new AcDbDatabase(true, true);
    // The file is read before the host drawing is touched, so an unreadable one changes nothing
    // there.
    if (Acad::ErrorStatus status = side->readDwgFile(path); status != Acad::eOk) {
      delete side;
      return status;
    }
  }
  AcDbBlockTable* table = nullptr;
  Acad::ErrorStatus status = database->getBlockTable(table, AcDb::kForWrite);
  if (status != Acad::eOk) {
    delete side;
    return status;
  }
  auto* record = new AcDbBlockTableRecord;
  record->setName(name);
  AcDbObjectId id;
  // Until add succeeds, the record and the side database belong to this function, hence the two
  // deletes on failure. Afterwards the record is the database's, and the side database passes to
  // the record below.
  status = table->add(id, record);
  table->close();
  if (status != Acad::eOk) {
    delete record;
    delete side;
    return status;
  }
  // Must come before close: the record has a stub by now, so the call asserts that it is open for
  // write.
  record->kvsSetExternalReference(overlay, resolved ? AcDb::kXrfResolved : AcDb::kXrfUnresolved, path, side);
  record->close();
  if (side) side->kvsSetXrefBlockId(id);
  Record("attach", Utf8(View(name)) + " " + Utf8(View(path)) + (overlay ? " overlay" : " attachment") +
                       (resolved ? " resolved" : " unresolved"));
  if (blockId) *blockId = id;
  return Acad::eOk;
}

}  // namespace kvs::testing::host
