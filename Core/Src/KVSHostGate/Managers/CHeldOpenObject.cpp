// The held-open registry and its guard.
#include "Managers/CHeldOpenObject.h"

#include <KvsPlatform.h>
#include <Windows/Types.h>

#include <new>

const CHeldOpenRegistry::Entry* CHeldOpenRegistry::Find(const AcDbObjectId& id) const {
  for (const Entry& entry : m_entries)
    if (entry.id == id) return &entry;
  return nullptr;
}

bool CHeldOpenRegistry::Lookup(const AcDbObjectId& id, AcDbObject*& object) const {
  const Entry* entry = Find(id);
  if (!entry) return false;
  object = entry->object;
  return true;
}

bool CHeldOpenRegistry::Lookup(const AcDbObjectId& id, std::int32_t& count) const {
  const Entry* entry = Find(id);
  if (!entry) return false;
  count = entry->count;
  return true;
}

void CHeldOpenRegistry::Hold(const AcDbObjectId& id, AcDbObject* object) {
  if (Entry* entry = Find(id)) {
    ++entry->count;
    return;
  }
  try {
    m_entries.push_back({id, object, 1});
  } catch (const std::bad_alloc&) {
    throw static_cast<KvsThrowCode>(E_OUTOFMEMORY);
  }
}

void CHeldOpenRegistry::Release(const AcDbObjectId& id) {
  Entry* entry = Find(id);
  if (!entry || --entry->count > 0) return;
  *entry = m_entries.back();
  m_entries.pop_back();
}

CHeldOpenObject::CHeldOpenObject(AcDbObject* object) : m_id(object->objectId()) {
  if (!m_id.isNull()) gHeldObjects.Hold(m_id, object);
}

CHeldOpenObject::~CHeldOpenObject() {
  if (!m_id.isNull()) gHeldObjects.Release(m_id);
}
