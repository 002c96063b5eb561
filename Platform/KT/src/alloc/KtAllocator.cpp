// The shared KT heap with per-block accounting, the "kt.alloc" fault point and the live-block check.
#include "alloc/KtAllocator.h"

#include "module/KtReset.h"

#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kvs::standin::kt {

namespace {

constinit KtAllocator s_allocator;

// The file name without its folders (either separator).
std::string BaseName(const char* file) {
  if (!file) return {};
  const char* base = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

bool FaultFires() { return kvs::testing::faults().check("kt.alloc").has_value(); }

}  // namespace

constinit IKtAllocator* g_pKtAllocator = &s_allocator;

KtAllocator& KtAllocator::Instance() { return s_allocator; }

KtAllocator::State& KtAllocator::Accounting() {
  static State* state = new State;  // never destroyed: see the implementation notes
  return *state;
}

void* KtAllocator::Alloc(std::uint64_t size, const char* file, std::int32_t line, std::uint8_t kind) {
  EnsureReset();
  if (FaultFires() || size > KT_MAX_BLOCK_SIZE) return nullptr;
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  State& state = Accounting();
  state.blocks[block] = Block{{BaseName(file), line, kind, size}, state.nextSequence++};
  return block;
}

void* KtAllocator::Realloc(void* block, std::uint64_t size, const char* file, std::int32_t line) {
  EnsureReset();
  if (!block) return Alloc(size, file, line, 0);
  State& state = Accounting();
  auto it = state.blocks.find(block);
  if (it == state.blocks.end()) {
    if (kvs::testing::active()) kvs::testing::misuse("KT Realloc of a block the allocator does not own");
    return nullptr;
  }
  if (size == 0) {
    Free(block, file, line, it->second.info.kind);
    return nullptr;
  }
  if (size > it->second.info.size && (FaultFires() || size > KT_MAX_BLOCK_SIZE)) return nullptr;
  void* moved = std::realloc(block, size);
  if (!moved) return nullptr;
  Block entry = it->second;
  state.blocks.erase(it);
  entry.info.file = BaseName(file);
  entry.info.line = line;
  entry.info.size = size;
  state.blocks[moved] = std::move(entry);
  return moved;
}

void KtAllocator::Free(void* block, const char*, std::int32_t, std::uint8_t) {
  EnsureReset();
  if (!block) return;
  State& state = Accounting();
  auto it = state.blocks.find(block);
  if (it == state.blocks.end()) {
    if (kvs::testing::active()) kvs::testing::misuse("KT Free of a block the allocator does not own");
    return;
  }
  state.blocks.erase(it);
  std::free(block);
}

std::vector<kvs::testing::kt::LiveBlock> KtAllocator::BlocksAfter(std::uint64_t mark) const {
  std::vector<const Block*> found;
  for (const auto& [address, block] : Accounting().blocks)
    if (block.sequence > mark) found.push_back(&block);
  std::sort(found.begin(), found.end(), [](const Block* a, const Block* b) { return a->sequence < b->sequence; });
  std::vector<kvs::testing::kt::LiveBlock> result;
  result.reserve(found.size());
  for (const Block* block : found) result.push_back(block->info);
  return result;
}

std::vector<kvs::testing::kt::LiveBlock> KtAllocator::LiveBlocks() const { return BlocksAfter(0); }

std::vector<kvs::testing::kt::LiveBlock> KtAllocator::TestBlocks() const { return BlocksAfter(Accounting().testMark); }

void KtAllocator::StartTest() {
  State& state = Accounting();
  state.testMark = state.nextSequence - 1;
  state.checkRequested = false;
}

void KtAllocator::CheckAtEnd() {
  EnsureReset();
  State& state = Accounting();
  state.checkRequested = true;
  if (state.checkRegistered) return;
  state.checkRegistered = true;
  kvs::testing::registerEndCheck("kt.liveBlocks", &KtAllocator::EndCheck);
}

std::vector<std::string> KtAllocator::EndCheck() {
  if (!Accounting().checkRequested) return {};
  std::vector<std::string> failures;
  for (const auto& block : s_allocator.TestBlocks())
    failures.push_back(block.file + ":" + std::to_string(block.line) + " kind " + std::to_string(block.kind) +
                       ": " + std::to_string(block.size) + " bytes still allocated");
  return failures;
}

}  // namespace kvs::standin::kt

namespace kvs::testing::kt {

std::vector<LiveBlock> liveBlocks() {
  kvs::standin::kt::EnsureReset();
  return kvs::standin::kt::KtAllocator::Instance().LiveBlocks();
}

void checkLiveBlocksAtEnd() { kvs::standin::kt::KtAllocator::Instance().CheckAtEnd(); }

}  // namespace kvs::testing::kt
