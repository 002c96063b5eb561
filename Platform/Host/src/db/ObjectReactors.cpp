// Database objects' reactor lists: adding, removing and reading persistent reactors.
#include "db/ObjectReactors.h"

#include "db/ObjectAccess.h"

#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Journal.h>

#include <algorithm>

namespace kvs::standin::host {

bool ObjectReactors::AddPersistent(AcDbObjectId id) {
  if (HasPersistent(id)) return false;
  m_entries.push_back(Entry{id, nullptr});
  return true;
}

bool ObjectReactors::RemovePersistent(AcDbObjectId id) {
  const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const Entry& e) { return e.IsPersistent() && e.persistent == id; });
  if (found == m_entries.end()) return false;
  m_entries.erase(found);
  return true;
}

bool ObjectReactors::HasPersistent(AcDbObjectId id) const {
  return std::any_of(m_entries.begin(), m_entries.end(),
                     [&](const Entry& e) { return e.IsPersistent() && e.persistent == id; });
}

std::vector<AcDbObjectId> ObjectReactors::PersistentIds() const {
  std::vector<AcDbObjectId> ids;
  for (const Entry& e : m_entries)
    if (e.IsPersistent()) ids.push_back(e.persistent);
  return ids;
}

}  // namespace kvs::standin::host

using kvs::standin::host::ObjectAccess;
using kvs::standin::host::ObjectReactors;

Acad::ErrorStatus AcDbObject::addPersistentReactor(AcDbObjectId reactorId) {
  // An object that is not resident yet belongs to its maker alone.
  if (m_pStub && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (reactorId.isNull()) return Acad::eNullObjectId;
  if (!m_pReactors) m_pReactors = new ObjectReactors;
  if (m_pReactors->HasPersistent(reactorId)) return Acad::eOk;
  assertWriteEnabled();
  if (m_pReactors->AddPersistent(reactorId))
    kvs::testing::record("host.reactors", "addPersistent",
                         ObjectAccess::Name(*this) + " " + kvs::testing::host::idName(reactorId));
  return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::removePersistentReactor(AcDbObjectId reactorId) {
  if (m_pStub && !isWriteEnabled()) return Acad::eNotOpenForWrite;
  if (reactorId.isNull()) return Acad::eNullObjectId;
  if (!m_pReactors || !m_pReactors->HasPersistent(reactorId)) return Acad::eOk;
  assertWriteEnabled();
  m_pReactors->RemovePersistent(reactorId);
  kvs::testing::record("host.reactors", "removePersistent",
                       ObjectAccess::Name(*this) + " " + kvs::testing::host::idName(reactorId));
  return Acad::eOk;
}

std::vector<AcDbObjectId> AcDbObject::persistentReactorIds() const {
  return m_pReactors ? m_pReactors->PersistentIds() : std::vector<AcDbObjectId>{};
}

bool AcDbObject::hasPersistentReactor(AcDbObjectId reactorId) const {
  return m_pReactors && m_pReactors->HasPersistent(reactorId);
}

void ObjectAccess::AttachReactor(AcDbObject& object, AcDbObjectId reactorId) {
  if (reactorId.isNull()) return;
  if (!object.m_pReactors) object.m_pReactors = new ObjectReactors;
  if (object.m_pReactors->AddPersistent(reactorId))
    kvs::testing::record("host.reactors", "addPersistent", Name(object) + " " + kvs::testing::host::idName(reactorId));
}

void ObjectAccess::DetachReactor(AcDbObject& object, AcDbObjectId reactorId) {
  if (object.m_pReactors && object.m_pReactors->RemovePersistent(reactorId))
    kvs::testing::record("host.reactors", "removePersistent",
                         Name(object) + " " + kvs::testing::host::idName(reactorId));
}

std::vector<AcDbObjectId> ObjectAccess::Reactors(const AcDbObject& object) {
  return object.m_pReactors ? object.m_pReactors->PersistentIds() : std::vector<AcDbObjectId>{};
}

namespace kvs::testing::host {

std::vector<AcDbObjectId> persistentReactors(const AcDbObject* object) {
  return object ? ObjectAccess::Reactors(*object) : std::vector<AcDbObjectId>{};
}

}  // namespace kvs::testing::host
