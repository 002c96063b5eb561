// Host object ids as keys of the core's hash containers: the hash of the id's 64-bit value, and the
// drawing test the containers' purges use.
#pragma once

#include <KvsMap.h>

#include <Host/AcDb.h>

#include <cstdint>

inline UINT KvsHashKey(const AcDbObjectId& id) {
  return KvsHashKey(static_cast<std::int64_t>(id.asOldId()));
}

// True when the id's original database is the database; an id whose test throws counts as coming from
// it, so that a purge drops it.
inline bool ComesFromDatabase(const AcDbObjectId& id, const AcDbDatabase* database) {
  try {
    return id.originalDatabase() == database;
  } catch (...) {
    return true;
  }
}
