// Freed blocks of one size, kept for reuse.
#include "memory/KeptBlocks.h"

#include <Windows/AddressSanitizer.h>

namespace kvs::standin {
namespace {

using kvs::kKeepFreedBlocks;
constexpr std::size_t kCacheLine = 64;

}  // namespace

void* KeptBlocks::Take() {
  if (!kKeepFreedBlocks) return nullptr;
  const std::lock_guard<std::mutex> lock(m_guard);
  Block* block = m_first;
  if (!block) return nullptr;
  // The link sits in the block's own first bytes, so it must be read before the caller overwrites
  // them.
  m_first = block->next;
  --m_count;
  // The new head is the block the next Take returns; it is null once the list is empty.
  if (const char* next = reinterpret_cast<const char*>(m_first))
    for (std::size_t offset = 0; offset < m_blockBytes; offset += kCacheLine) __builtin_prefetch(next + offset, 1);
  return block;
}

bool KeptBlocks::Keep(void* block) {
  if (!kKeepFreedBlocks || !block) return false;
  const std::lock_guard<std::mutex> lock(m_guard);
  // At the cap the block is left untouched and still belongs to the caller.
  if (m_count >= m_mostKept) return false;
  auto* kept = static_cast<Block*>(block);
  kept->next = m_first;
  m_first = kept;
  ++m_count;
  return true;
}

}  // namespace kvs::standin
