// The held-open registry: host objects that a host callback already holds open, so that platform code
// running inside the callback and opening the object by id gets the pointer the host opened.
#pragma once

#include "IGate/GateIdHash.h"

#include <KvsMap.h>

#include <Host/AcDb.h>

#include <cstdint>

// Host object id -> the open object; an id is here exactly while its hold count is above zero.
extern KvsMap<AcDbObjectId, const AcDbObjectId&, AcDbObject*, AcDbObject*>& gHeldObjects;
// Host object id -> hold count.
extern KvsMap<AcDbObjectId, const AcDbObjectId&, std::int32_t, std::int32_t>& gHeldCounts;

// Registers an object that is already open for the guard's lifetime (an object with a null id is not
// registered). Nested guards on one id keep the object registered first; the id leaves the registry
// when the last guard goes.
class CHeldOpenObject {
 public:
  explicit CHeldOpenObject(AcDbObject* object);
  ~CHeldOpenObject();
  CHeldOpenObject(const CHeldOpenObject&) = delete;
  CHeldOpenObject& operator=(const CHeldOpenObject&) = delete;

 private:
  AcDbObjectId m_id;
};
