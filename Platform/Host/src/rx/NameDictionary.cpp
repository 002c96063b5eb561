// Named dictionaries of run-time objects; the class dictionary journals its changes.
#include "rx/NameDictionary.h"

#include "rx/ClassRegistry.h"

#include <Windows/Testing/Journal.h>

namespace kvs::standin::host {

// Stores objects under names in an ordered map without owning them. The public at, atPut and
// remove tolerate null keys, and in the class dictionary the last two also journal; the registry
// uses Find and Put, which skip those checks.
AcRxObject* NameDictionary::Find(const std::u16string& key) const {
  auto it = m_entries.find(key);
  return it == m_entries.end() ? nullptr : it->second;
}

AcRxObject* NameDictionary::at(const ACHAR* key) const {
  return key ? Find(key) : nullptr;
}

AcRxObject* NameDictionary::atPut(const ACHAR* key, AcRxObject* object) {
  if (!key || !object) {
    RxMisuse("AcRxDictionary::atPut with a null key or object");
    return nullptr;
  }
  if (m_classes) {
    const AcRxClass* aClass = AcRxClass::cast(object);
    if (!aClass) {
      RxMisuse("ClassDictionary::atPut of an object that is not a class");
      return nullptr;
    }
    // Called for its check alone: putting a deleted class is misuse.
    LiveData(aClass, "ClassDictionary::atPut");
    kvs::testing::record("host.classes", "put", kvs::testing::text(key));
  }
  // Fetched before the overwrite, so the caller gets the replaced object back, or null for a new
  // name.
  AcRxObject* previous = Find(key);
  m_entries[key] = object;
  return previous;
}

AcRxObject* NameDictionary::remove(const ACHAR* key) {
  if (!key) return nullptr;
  auto it = m_entries.find(key);
  if (it == m_entries.end()) return nullptr;
  // Copied out first, as erasing the entry invalidates the iterator.
  AcRxObject* removed = it->second;
  m_entries.erase(it);
  if (m_classes) kvs::testing::record("host.classes", "remove", kvs::testing::text(key));
  return removed;
}

}  // namespace kvs::standin::host
