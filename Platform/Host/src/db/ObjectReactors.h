// The reactor list of one database object: persistent reactors (ids of objects) and, later, transient
// ones (reactor objects), in the order added; entries are removed in place.
#pragma once

#include <Host/AcDb.h>

#include <vector>

namespace kvs::standin::host {

class ObjectReactors {
 public:
  // One entry: a persistent reactor has an id and no transient pointer, a transient one the reverse.
  struct Entry {
    AcDbObjectId persistent;
    const void* transient = nullptr;
    bool IsPersistent() const { return transient == nullptr; }
  };

  // False when the id is listed already (it stays once).
  bool AddPersistent(AcDbObjectId id);
  // False when the id is not listed.
  bool RemovePersistent(AcDbObjectId id);
  bool HasPersistent(AcDbObjectId id) const;
  std::vector<AcDbObjectId> PersistentIds() const;
  bool Empty() const { return m_entries.empty(); }
  const std::vector<Entry>& Entries() const { return m_entries; }

 private:
  std::vector<Entry> m_entries;
};

}  // namespace kvs::standin::host
