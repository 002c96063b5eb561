// The pending references of a platform object: host objects it refers to by name before its own host
// object exists (IKvDbObject::addPendingReference).
#pragma once

#include <KvsMap.h>
#include <KvsMem.h>
#include <KvsStrings.h>

#include <cstddef>

class AcDbObject;

// Host object → reference name, node blocks of 10. Walked with GetStartPosition / GetNextAssoc (hash
// order). Made with KT's allocator, so a failed allocation answers null.
class KvPendingReferenceMap : public KvsMap<AcDbObject*, AcDbObject*, KvsStringW> {
 public:
  KvPendingReferenceMap() : KvsMap(10) {}

  static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
  static void operator delete(void* block) noexcept { KvsDelete(block); }
};
