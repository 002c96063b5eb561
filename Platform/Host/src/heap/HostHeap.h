// The host's default heap: blocks from malloc, counted until they are freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kvs::standin::host {

// Implementation notes: the accounting is made on first use and never destroyed, so blocks freed
// while the process ends still find it. Each block carries an allocation sequence number; the blocks
// of the current test are those numbered after the mark taken at its start.
class HostHeap {
 public:
  static HostHeap& Instance();

  void* Alloc(std::size_t size);
  void Free(void* block);

  // Sizes of the live blocks numbered after mark, in allocation order.
  std::vector<std::uint64_t> BlocksAfter(std::uint64_t mark) const;
  std::vector<std::uint64_t> LiveBlocks() const { return BlocksAfter(0); }
  // Marks the start of a test and withdraws any opt-in of the live-block check.
  void StartTest();
  // Opts the current test into the live-block check (registering the check once).
  void CheckAtEnd();

 private:
  struct Block {
    std::uint64_t size;
    std::uint64_t sequence;
  };
  std::map<void*, Block> m_blocks;
  std::uint64_t m_nextSequence = 1;
  std::uint64_t m_testMark = 0;
  bool m_checkRequested = false;
  bool m_checkRegistered = false;

  static std::vector<std::string> EndCheck();
};

}  // namespace kvs::standin::host
