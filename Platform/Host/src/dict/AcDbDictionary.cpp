// Dictionaries: objects by caseless key in the order they were set, and the iterator over them.
#include <Host/AcDbDictionary.h>

#include "db/ObjectAccess.h"
#include "rx/HostClass.h"
#include "tables/HostNames.h"

#include <Windows/Testing/Faults.h>

using kvs::standin::host::ObjectAccess;
using kvs::standin::host::SameName;
using kvs::standin::host::Utf8;
using kvs::standin::host::View;

// Maps keys to object ids in a plain vector, searched from the front without regard to case, so
// entries keep the order in which they were first set. The dictionary stores only ids; getAt and
// the iterator open the objects through acdbOpenObject. setAt and remove first test
// isWriteEnabled, then call assertWriteEnabled before they touch the entries. The snapshot
// function puts back the whole list.
KVS_HOST_DEFINE_CLASS(AcDbDictionary, AcDbObject, u"DICTIONARY")

// ---- The dictionary ----

std::ptrdiff_t AcDbDictionary::Find(const ACHAR* key) const {
  // Keys stay unique apart from case because setAt looks here before it appends; -1 means not
  // found.
  for (std::size_t i = 0; i < m_entries.size(); ++i)
    if (SameName(m_entries[i].key, View(key))) return static_cast<std::ptrdiff_t>(i);
  return -1;
}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* key, AcDbObjectId& id) const {
  id.setNull();
  if (auto injected = kvs::testing::faults().check("host.dict.getAt", Utf8(View(key))))
    return kvs::standin::host::InjectedStatus(*injected);
  const std::ptrdiff_t at = Find(key);
  if (at < 0) return Acad::eKeyNotFound;
  id = m_entries[static_cast<std::size_t>(at)].id;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::getAt(const ACHAR* key, AcDbObject*& object, AcDb::OpenMode mode) const {
  object = nullptr;
  AcDbObjectId id;
  if (Acad::ErrorStatus status = getAt(key, id); status != Acad::eOk) return status;
  return acdbOpenObject(object, id, mode);
}

// The returned key points into the entry's own string, so it must not be used once the entries
// change. An object filed under two keys yields the earlier one.
Acad::ErrorStatus AcDbDictionary::nameAt(AcDbObjectId id, const ACHAR*& key) const {
  key = nullptr;
  for (const auto& entry : m_entries) {
    if (entry.id != id) continue;
    key = entry.key.c_str();
    return Acad::eOk;
  }
  return Acad::eKeyNotFound;
}

bool AcDbDictionary::has(const ACHAR* key) const { return Find(key) >= 0; }

bool AcDbDictionary::has(AcDbObjectId id) const {
  const ACHAR* key = nullptr;
  // A null id never counts as present, whatever the entries hold.
  return !id.isNull() && nameAt(id, key) == Acad::eOk;
}

Adesk::UInt32 AcDbDictionary::numEntries() const { return static_cast<Adesk::UInt32>(m_entries.size()); }

Acad::ErrorStatus AcDbDictionary::setAt(const ACHAR* key, AcDbObject* object, AcDbObjectId& id) {
  id.setNull();
  if (!object || View(key).empty()) return Acad::eInvalidInput;
  if (auto injected = kvs::testing::faults().check("host.dict.setAt", Utf8(View(key))))
    return kvs::standin::host::InjectedStatus(*injected);
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  AcDbDatabase* db = database();
  // The dictionary must itself be in a database, since a new object is added to that same one.
  if (!db) return Acad::eNoDatabase;
  // An object that already has a stub is only referenced and keeps its owner; it must belong to
  // this database. Otherwise it is added here, with the dictionary set as owner beforehand.
  if (ObjectAccess::Stub(*object)) {
    if (object->database() != db) return Acad::eInvalidInput;
    id = object->objectId();
  } else {
    object->setOwnerId(objectId());
    if (Acad::ErrorStatus status = db->addAcDbObject(id, object); status != Acad::eOk) return status;
  }
  assertWriteEnabled();
  const std::ptrdiff_t at = Find(key);
  if (at < 0) {
    m_entries.push_back({key, id});
    return Acad::eOk;
  }
  auto& entry = m_entries[static_cast<std::size_t>(at)];
  const AcDbObjectId old = entry.id;
  // Only the id changes: setting "ABC" over "Abc" keeps the old spelling and the old position.
  entry.id = id;
  // The replaced object goes when it can be opened for write now.
  AcDbObject* replaced = nullptr;
  // Setting the same object again must not erase it, hence the comparison. If the old object
  // cannot be opened, it stays unerased and the call still succeeds.
  if (old != id && acdbOpenObject(replaced, old, AcDb::kForWrite) == Acad::eOk) {
    replaced->erase();
    replaced->close();
  }
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key) {
  AcDbObjectId id;
  return remove(key, id);
}

// Takes out the entry only: the object is not erased, and its id is handed back to the caller.
Acad::ErrorStatus AcDbDictionary::remove(const ACHAR* key, AcDbObjectId& id) {
  id.setNull();
  if (!isWriteEnabled()) return Acad::eNotOpenForWrite;
  const std::ptrdiff_t at = Find(key);
  if (at < 0) return Acad::eKeyNotFound;
  assertWriteEnabled();
  id = m_entries[static_cast<std::size_t>(at)].id;
  m_entries.erase(m_entries.begin() + at);
  return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(AcDbObjectId id) {
  const ACHAR* key = nullptr;
  if (nameAt(id, key) != Acad::eOk) return Acad::eKeyNotFound;
  // The key from nameAt lives inside the entry that remove destroys, so the call works on a copy.
  const std::u16string copy = key;
  return remove(copy.c_str());
}

AcDbDictionaryIterator* AcDbDictionary::newIterator() const { return new AcDbDictionaryIterator(m_entries); }

std::function<void()> AcDbDictionary::kvsSnapshot() {
  // The entries are captured by value, but the dictionary by pointer, so the function must not be
  // run after the dictionary is gone.
  return [this, entries = m_entries]() { m_entries = entries; };
}

// ---- The iterator ----

const ACHAR* AcDbDictionaryIterator::name() const { return done() ? nullptr : m_entries[m_pos].key.c_str(); }

AcDbObjectId AcDbDictionaryIterator::objectId() const { return done() ? AcDbObjectId() : m_entries[m_pos].id; }

Acad::ErrorStatus AcDbDictionaryIterator::getObject(AcDbObject*& object, AcDb::OpenMode mode) const {
  object = nullptr;
  if (done()) return Acad::eInvalidInput;
  return acdbOpenObject(object, m_entries[m_pos].id, mode);
}

bool AcDbDictionaryIterator::done() const { return m_pos >= m_entries.size(); }

// Returns whether there is a current entry after the step: with two entries the first call gives
// true, the second false.
bool AcDbDictionaryIterator::next() {
  if (done()) return false;
  ++m_pos;
  return !done();
}
