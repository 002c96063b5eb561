// KT's node pool (blocks of fixed-size nodes kept in a chain) and the string hash functions of the hash
// containers.
#pragma once

#include <KT/KT.h>

#include <cstddef>
#include <cstdint>

// One block of the node pool: this header, then `count` nodes of the size the block was made for. The
// blocks of one owner form a singly linked chain, newest first; the owner keeps the chain's head and
// carves its nodes itself. The pool knows nothing of what the nodes hold.
//
// Implementation notes: the header is padded to 16 bytes, so the first node is aligned for any type a
// node may contain (the allocator's blocks come from malloc).
struct alignas(16) KtNodeBlock {
  KtNodeBlock* pNext;

  // The first node of the block.
  void* data() { return this + 1; }

  // Makes a block of count nodes of nodeSize bytes through KT's allocator (kind 0) and pushes it at the
  // head of the chain. Answers the new block, or null when the allocator refuses, when count or
  // nodeSize is 0, or when the block would exceed KT_MAX_BLOCK_SIZE; the chain is unchanged then.
  KT_API static KtNodeBlock* Create(KtNodeBlock*& head, std::uint32_t count, std::uint32_t nodeSize);

  // Gives this block and every block after it in the chain back to KT's allocator. The nodes' contents
  // must have been destroyed by the owner.
  KT_API void FreeDataChain();
};
static_assert(sizeof(KtNodeBlock) == 16);

// The hash of a zero-terminated text, as the hash containers use it for string keys: 32-bit FNV-1a over
// the text's code units (UTF-16 units for wide text, bytes for narrow text). A null text hashes as the
// empty text (2166136261).
KT_API std::uint32_t KtHashStringW(const WCHAR* text);
KT_API std::uint32_t KtHashStringA(const char* text);
