// Symbol tables: records by name in the order they were added, and the iterator over them.
#include <Host/AcDbSymbolTables.h>

#include "db/ObjectAccess.h"
#include "rx/HostClass.h"
#include "tables/HostNames.h"

#include <Windows/Testing/Faults.h>

using kvs::standin::host::ObjectAccess;
using kvs::standin::host::SameName;
using kvs::standin::host::View;

// Stores a table's records as ids in the order they were added and finds them by a linear search
// over names or ids. Erased records stay in the list, so lookups and iterators can still reach
// them on request, while purged ones are skipped. Adding a record checks it fully, registers it
// with the database and only then lists its id. The concrete table classes share this code and
// differ in which records Accepts lets in.
KVS_HOST_DEFINE_ABSTRACT_CLASS(AcDbSymbolTable, AcDbObject)
KVS_HOST_DEFINE_CLASS(AcDbLayerTable, AcDbSymbolTable, nullptr)
KVS_HOST_DEFINE_CLASS(AcDbLinetypeTable, AcDbSymbolTable, nullptr)
KVS_HOST_DEFINE_CLASS(AcDbTextStyleTable, AcDbSymbolTable, nullptr)
KVS_HOST_DEFINE_CLASS(AcDbDimStyleTable, AcDbSymbolTable, nullptr)
KVS_HOST_DEFINE_CLASS(AcDbRegAppTable, AcDbSymbolTable, nullptr)
KVS_HOST_DEFINE_CLASS(AcDbBlockTable, AcDbSymbolTable, nullptr)

namespace {

// The record behind the id while it lives; null for a stale or purged id.
const AcDbSymbolTableRecord* Record(const AcDbObjectId& id) {
  AcDbStub* stub = ObjectAccess::Stub(id);
  // Plain erasure is not tested here, because getAt and the iterator decide about erased records
  // themselves.
  if (!stub || !stub->database || stub->permanentlyErased) return nullptr;
  return AcDbSymbolTableRecord::cast(stub->object);
}

// The view points into the record's own name, so it must not be kept across a rename or the
// record's end.
std::u16string_view NameOf(const AcDbObjectId& id) {
  const AcDbSymbolTableRecord* record = Record(id);
  if (!record) return {};
  const ACHAR* name = nullptr;
  record->getName(name);
  return View(name);
}

}  // namespace

// ---- The table ----

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbObjectId& id, bool getErased) const {
  id.setNull();
  const std::u16string_view wanted = View(name);
  // A live record wins over an erased one of the same name.
  for (const AcDbObjectId& candidate : m_records) {
    // Liveness is tested before the name, since a dead id yields an empty name that could match an
    // empty request.
    if (!Record(candidate) || !SameName(NameOf(candidate), wanted)) continue;
    if (!candidate.isErased()) {
      id = candidate;
      return Acad::eOk;
    }
    // Only the first erased match is remembered, and the search goes on. With an erased "A"
    // followed by a live "A", the live one is returned; without the live one, the erased id is.
    if (getErased && id.isNull()) id = candidate;
  }
  return id.isNull() ? Acad::eKeyNotFound : Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const ACHAR* name, AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                                         bool openErased) const {
  record = nullptr;
  AcDbObjectId id;
  if (Acad::ErrorStatus status = getAt(name, id, openErased); status != Acad::eOk) return status;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = acdbOpenObject(object, id, mode, openErased);
  // The downcast holds because getAt returns only ids whose object passed the record cast. If
  // nothing was opened, the null pointer stays null.
  record = static_cast<AcDbSymbolTableRecord*>(object);
  return status;
}

bool AcDbSymbolTable::has(const ACHAR* name) const {
  AcDbObjectId id;
  return getAt(name, id) == Acad::eOk;
}

// Erased ids are turned down before the search, although the list may still contain them.
bool AcDbSymbolTable::has(AcDbObjectId id) const {
  if (id.isNull() || id.isErased()) return false;
  for (const AcDbObjectId& candidate : m_records)
    if (candidate == id) return true;
  return false;
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbSymbolTableRecord* record) {
  AcDbObjectId id;
  return add(id, record);
}

// Refusals come before the record is changed, in a fixed order: bad or already added record, table
// not open for write, wrong type, empty name, duplicate name, no database. The id stays null for
// these.
Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* record) {
  id.setNull();
  if (!record || ObjectAccess::Stub(*record)) return Acad::eInvalidInput;
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (!Accepts(*record)) return Acad::eWrongObjectType;
  const ACHAR* name = nullptr;
  record->getName(name);
  if (View(name).empty()) return Acad::eInvalidInput;
  if (has(name)) return Acad::eDuplicateRecordName;
  AcDbDatabase* db = database();
  if (!db) return Acad::eNoDatabase;
  if (Acad::ErrorStatus refused = kvs::standin::host::RefusedAppend(*this); refused != Acad::eOk) return refused;
  // The owner is set before the database sees the record, so the record already knows its table
  // when it is registered.
  record->setOwnerId(objectId());
  if (Acad::ErrorStatus status = db->addAcDbObject(id, record); status != Acad::eOk) return status;
  assertWriteEnabled();
  m_records.push_back(id);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::newIterator(AcDbSymbolTableIterator*& iterator, bool atBeginning,
                                               bool skipDeleted) const {
  iterator = nullptr;
  // The fault is keyed by the table's class name, so a test can make one kind of table fail and
  // leave the others working.
  const std::string key = kvs::standin::host::Utf8(View(isA()->name()));
  if (auto injected = kvs::testing::faults().check("host.table.iterator", key))
    return kvs::standin::host::InjectedStatus(*injected);
  // Takes a copy of the ids, so records added later are not visited. The caller deletes the
  // iterator.
  iterator = new AcDbSymbolTableIterator(m_records);
  iterator->start(atBeginning, skipDeleted);
  return Acad::eOk;
}

// Restores which records are listed and in what order; the data inside a record is covered by that
// record's own snapshot.
std::function<void()> AcDbSymbolTable::kvsSnapshot() {
  return [this, records = m_records]() { m_records = records; };
}

// ---- The iterator ----

AcDbSymbolTableIterator::AcDbSymbolTableIterator(std::vector<AcDbObjectId> ids)
    : m_cursor(std::move(ids), [](const AcDbObjectId& id, bool skipDeleted) {
        // A stale or purged id is skipped in either mode, an erased one only on request.
        return !Record(id) || (skipDeleted && id.isErased());
      }) {}

AcDbSymbolTableIterator::~AcDbSymbolTableIterator() = default;

void AcDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) { m_cursor.Start(atBeginning, skipDeleted); }

bool AcDbSymbolTableIterator::done() const { return m_cursor.Done(); }

void AcDbSymbolTableIterator::step(bool forward, bool skipDeleted) { m_cursor.Step(forward, skipDeleted); }

Acad::ErrorStatus AcDbSymbolTableIterator::getRecordId(AcDbObjectId& id) const { return m_cursor.Current(id); }

Acad::ErrorStatus AcDbSymbolTableIterator::getRecord(AcDbSymbolTableRecord*& record, AcDb::OpenMode mode,
                                                     bool openErased) const {
  record = nullptr;
  AcDbObjectId id;
  // Past the end there is no current id: the cursor's status is returned and record stays null.
  if (Acad::ErrorStatus status = getRecordId(id); status != Acad::eOk) return status;
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus status = acdbOpenObject(object, id, mode, openErased);
  record = static_cast<AcDbSymbolTableRecord*>(object);
  return status;
}
