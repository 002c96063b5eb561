// The blocks of geometry item payloads: freed blocks are kept for the next items (memory/KeptBlocks.h).
#include "geometry/KvGeomData.h"
#include "memory/KeptBlocks.h"

#include <cstddef>
#include <new>

namespace kvs::standin {
namespace {

constexpr std::size_t kMostKeptBytes = std::size_t(64) << 20;

// Never destroyed: items of static objects may be freed after this unit's statics are gone.
KeptBlocks& Kept() {
  static KeptBlocks* const kept = new KeptBlocks(sizeof(KvGeomPayload), kMostKeptBytes);
  return *kept;
}

}  // namespace

void* KvGeomPayload::operator new(std::size_t size) {
  if (size == sizeof(KvGeomPayload))
    if (void* block = Kept().Take()) return block;
  return ::operator new(size);
}

void KvGeomPayload::operator delete(void* block) noexcept {
  if (!block || Kept().Keep(block)) return;
  ::operator delete(block);
}

}  // namespace kvs::standin
