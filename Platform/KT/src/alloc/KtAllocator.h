// The shared heap behind ordinal 552: blocks from malloc, each accounted by file, line and kind.
#pragma once

#include <KT/KT.h>
#include <KT/Testing/KtTesting.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kvs::standin::kt {

// Implementation notes: the object holds no state and everything it keeps is constant-initialised or
// made on first use and never destroyed, so the exported interface pointer is valid before any static
// initialiser runs and blocks freed while the process ends still find their accounting.
//
// Each block is one malloc block: a 48-byte header, then the caller's bytes (16-byte aligned, as malloc
// gives). The header holds the block's site, size, allocation number and a guard word, and links the
// block into one doubly linked list of live blocks in allocation order (Realloc keeps the place), so
// allocating and freeing cost a site lookup and two links. A site (file name address, line, kind)
// keeps its base name once and plain counts of its live blocks and bytes. A block that Realloc grows
// asks malloc for half its size again as spare room and grows within that room in place, so a block
// grown step by step calls realloc about every other step; the address sanitizer is told that the spare
// room is off limits until the block grows into it. Outside the address sanitizer, freed blocks of up to
// 4 KiB are kept by size class and serve the next requests of their class (see KtAllocator.cpp).
//
// A pointer is taken as a live block only when its header passes three checks: under the address
// sanitizer, the header is the start of a live heap block (asked of the sanitizer before any byte is
// read, so a freed or foreign pointer reads nothing); the guard word equals a constant mixed with the
// header's address; and both neighbours in the list point back at the header. The guard is wiped
// before the memory goes back to malloc (also before realloc may move it), so a freed block, a moved
// block's old address or a block of another heap fails the check: a double free or an unknown block is
// misuse in tests and ignored in programs. Outside the sanitizer the header of an unknown pointer is
// read as it is: enough for the misuse it reports, as freed heap memory stays mapped except for blocks
// malloc gave back to the system.
class KtAllocator final : public IKtAllocator {
 public:
  constexpr KtAllocator() = default;

  static KtAllocator& Instance();

  void* Alloc(std::uint64_t size, const char* file, std::int32_t line, std::uint8_t kind) override;
  void* Realloc(void* block, std::uint64_t size, const char* file, std::int32_t line) override;
  void Free(void* block, const char* file, std::int32_t line, std::uint8_t kind) override;

  // Live blocks in allocation order.
  std::vector<kvs::testing::kt::LiveBlock> LiveBlocks() const;
  // Live blocks allocated since the current test started.
  std::vector<kvs::testing::kt::LiveBlock> TestBlocks() const;
  // Live blocks and bytes per site (base name, line, kind), sorted by site; sites without live blocks
  // are left out.
  std::vector<kvs::testing::kt::SiteCount> LiveSites() const;
  // Marks the start of a test and withdraws any opt-in of the live-block check.
  void StartTest();
  // Opts the current test into the live-block check (registering the check once).
  void CheckAtEnd();

 private:
  static std::vector<kvs::testing::kt::LiveBlock> BlocksAfter(std::uint64_t mark);
  static std::vector<std::string> EndCheck();
};

// The exported interface pointer (ordinal 552 is its address).
extern IKtAllocator* g_pKtAllocator;

}  // namespace kvs::standin::kt
