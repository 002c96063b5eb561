// The node pool's blocks and the string hash functions of the hash containers.
#include <KT/KtNodes.h>

#include <type_traits>

#include "alloc/KtAllocator.h"

namespace {

// Allocates node storage as a linked chain of blocks, newest first, and hashes null-terminated
// text with 32-bit FNV-1a, one character unit per step.
constexpr std::uint32_t kFnvOffset = 2166136261u;
constexpr std::uint32_t kFnvPrime = 16777619u;

template <class Char>
std::uint32_t HashText(const Char* text) {
  std::uint32_t hash = kFnvOffset;
  if (!text) return hash;
  using Unit = std::make_unsigned_t<Char>;
  for (; *text; ++text) {
    // Where char is signed, 0xE9 would otherwise sign-extend to 0xFFFFFFE9 and change the hash.
    hash ^= static_cast<Unit>(*text);
    hash *= kFnvPrime;
  }
  return hash;
}

}  // namespace

KtNodeBlock* KtNodeBlock::Create(KtNodeBlock*& head, std::uint32_t count, std::uint32_t nodeSize) {
  if (count == 0 || nodeSize == 0) return nullptr;
  // Widened before multiplying: 0x10000 nodes of 0x10000 bytes would wrap to 0 in 32 bits and pass
  // the limit check.
  const std::uint64_t size = sizeof(KtNodeBlock) + std::uint64_t(count) * nodeSize;
  if (size > KT_MAX_BLOCK_SIZE) return nullptr;
  void* memory = kvs::standin::kt::g_pKtAllocator->Alloc(size, __FILE__, __LINE__, 0);
  if (!memory) return nullptr;
  auto* block = static_cast<KtNodeBlock*>(memory);
  block->pNext = head;
  head = block;
  return block;
}

void KtNodeBlock::FreeDataChain() {
  KtNodeBlock* block = this;
  while (block) {
    // Read before Free, because the link lies inside the block being released.
    KtNodeBlock* next = block->pNext;
    kvs::standin::kt::g_pKtAllocator->Free(block, __FILE__, __LINE__, 0);
    block = next;
  }
}

std::uint32_t KtHashStringW(const WCHAR* text) {
  return HashText(text);
}
std::uint32_t KtHashStringA(const char* text) {
  return HashText(text);
}
