// Freed blocks of one size, kept for reuse instead of going back to the heap.
#pragma once

#include <cstddef>
#include <mutex>

namespace kvs::standin {

// A list of freed blocks of one size (at least a pointer's), at most a cap of bytes in all.
//
// Items are made by the thousand as a drawing opens and freed by the thousand as it closes. Given back to
// the heap, their blocks merge with their neighbours, and the next drawing's items each split a block out
// of them again, walking the heap's bins on cold memory; a kept block is one list step away, and the
// next one's lines are loaded while the caller fills the one it took. Under the address sanitizer nothing
// is kept: every block goes back to the heap, whose quarantine finds a use after free. Safe to use from
// several threads.
class KeptBlocks {
 public:
  constexpr KeptBlocks(std::size_t blockBytes, std::size_t mostBytes)
      : m_blockBytes(blockBytes), m_mostKept(mostBytes / blockBytes) {}
  KeptBlocks(const KeptBlocks&) = delete;
  KeptBlocks& operator=(const KeptBlocks&) = delete;

  // A kept block, or null when none is kept.
  void* Take();
  // Keeps a freed block of the list's size; false when the list is full (or keeps nothing): the caller
  // frees it.
  bool Keep(void* block);

 private:
  struct Block {
    Block* next;
  };

  std::mutex m_guard;
  Block* m_first = nullptr;
  std::size_t m_count = 0;
  const std::size_t m_blockBytes;
  const std::size_t m_mostKept;
};

}  // namespace kvs::standin
