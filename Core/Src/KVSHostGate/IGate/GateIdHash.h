// Host object ids as keys of the core's hash containers: the hash of the id's 64-bit value.
#pragma once

#include <KvsMap.h>

#include <Host/AcDb.h>

#include <cstdint>

inline UINT KvsHashKey(const AcDbObjectId& id) {
  return KvsHashKey(static_cast<std::int64_t>(id.asOldId()));
}
