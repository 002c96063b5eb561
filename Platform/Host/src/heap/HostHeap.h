// The host's default heap: blocks from malloc, counted until they are freed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvs::standin::host {

// Implementation notes: the accounting is constant-initialised and never destroyed, so blocks freed
// while the process ends still find it. Each block is one malloc block: a 32-byte header (size,
// allocation number, a guard word and the links of one doubly linked list of live blocks in allocation
// order), then the caller's bytes, 16-byte aligned as malloc gives them; allocating and freeing cost two
// links. The blocks of the current test are those numbered after the mark taken at its start.
//
// A pointer is taken as a live block only when, under the address sanitizer, its header starts a live
// heap block (asked before any byte is read), its guard equals a constant mixed with the header's
// address, and both list neighbours point back at it. The guard is wiped before the memory goes back to
// malloc, so a double free, an inner pointer or a foreign block is misuse in tests and ignored in
// programs. Outside the sanitizer the header of an unknown pointer is read as it is.
class HostHeap {
 public:
  static HostHeap& Instance();

  // Null when the "host.heap" fault point fires, malloc fails or the size is beyond 2^31 - 1 bytes.
  void* Alloc(std::size_t size);
  void Free(void* block);
  // How many blocks were asked for, and how many of those asks were refused, since the process began: a
  // reader compares the refusals before and after its work to tell a short heap from a bad record.
  std::uint64_t Allocations() const;
  std::uint64_t Refusals() const;

  // Sizes of the live blocks numbered after mark, in allocation order.
  std::vector<std::uint64_t> BlocksAfter(std::uint64_t mark) const;
  std::vector<std::uint64_t> LiveBlocks() const { return BlocksAfter(0); }
  // Marks the start of a test and withdraws any opt-in of the live-block check.
  void StartTest();
  // Opts the current test into the live-block check (registering the check once).
  void CheckAtEnd();

 private:
  static std::vector<std::string> EndCheck();
};

}  // namespace kvs::standin::host
