// The shared heap behind ordinal 552: blocks from malloc, each accounted by file, line and kind.
#pragma once

#include <KT/KT.h>
#include <KT/Testing/KtTesting.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace kvs::standin::kt {

// Implementation notes: the object itself holds no state, so it is constant-initialised and the
// exported interface pointer is valid before any static initialiser runs. The accounting lives in a
// map made on first use and never destroyed, so blocks freed while the process ends still find it.
// Each block carries an allocation sequence number; the blocks of the current test are those
// numbered after the mark taken at its start.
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
  // Marks the start of a test and withdraws any opt-in of the live-block check.
  void StartTest();
  // Opts the current test into the live-block check (registering the check once).
  void CheckAtEnd();

 private:
  struct Block {
    kvs::testing::kt::LiveBlock info;
    std::uint64_t sequence;
  };
  struct State {
    std::unordered_map<void*, Block> blocks;
    std::uint64_t nextSequence = 1;
    std::uint64_t testMark = 0;  // blocks numbered above it belong to the current test
    bool checkRequested = false;
    bool checkRegistered = false;
  };
  static State& Accounting();
  std::vector<kvs::testing::kt::LiveBlock> BlocksAfter(std::uint64_t mark) const;
  static std::vector<std::string> EndCheck();
};

// The exported interface pointer (ordinal 552 is its address).
extern IKtAllocator* g_pKtAllocator;

}  // namespace kvs::standin::kt
