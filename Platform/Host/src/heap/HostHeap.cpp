// The host heap behind acHeapAlloc/acHeapFree: accounting, the "host.heap" fault and the live-block check.
#include "heap/HostHeap.h"

#include "module/HostReset.h"

#include <Host/AcBase.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstdlib>

namespace kvs::standin::host {

namespace {

constexpr std::size_t kMaxBlockSize = 0x7FFFFFFF;

void CheckDefaultHeap(AcHeap* heap, const char* function) {
  if (heap && kvs::testing::active()) kvs::testing::misuse(std::string(function) + ": only the default heap exists");
}

}  // namespace

HostHeap& HostHeap::Instance() {
  static HostHeap* heap = new HostHeap;  // never destroyed: see the implementation notes
  return *heap;
}

void* HostHeap::Alloc(std::size_t size) {
  if (kvs::testing::faults().check("host.heap") || size > kMaxBlockSize) return nullptr;
  void* block = std::malloc(size ? size : 1);
  if (!block) return nullptr;
  m_blocks[block] = Block{size, m_nextSequence++};
  return block;
}

void HostHeap::Free(void* block) {
  if (!block) return;
  auto it = m_blocks.find(block);
  if (it == m_blocks.end()) {
    if (kvs::testing::active()) kvs::testing::misuse("acHeapFree of a block the host heap did not give");
    return;
  }
  m_blocks.erase(it);
  std::free(block);
}

std::vector<std::uint64_t> HostHeap::BlocksAfter(std::uint64_t mark) const {
  std::vector<const Block*> found;
  for (const auto& [address, block] : m_blocks)
    if (block.sequence > mark) found.push_back(&block);
  std::sort(found.begin(), found.end(), [](const Block* a, const Block* b) { return a->sequence < b->sequence; });
  std::vector<std::uint64_t> sizes;
  sizes.reserve(found.size());
  for (const Block* block : found) sizes.push_back(block->size);
  return sizes;
}

void HostHeap::StartTest() {
  m_testMark = m_nextSequence - 1;
  m_checkRequested = false;
}

void HostHeap::CheckAtEnd() {
  m_checkRequested = true;
  if (m_checkRegistered) return;
  m_checkRegistered = true;
  kvs::testing::registerEndCheck("host.heap", &HostHeap::EndCheck);
}

std::vector<std::string> HostHeap::EndCheck() {
  HostHeap& heap = Instance();
  if (!heap.m_checkRequested) return {};
  std::vector<std::string> failures;
  for (std::uint64_t size : heap.BlocksAfter(heap.m_testMark))
    failures.push_back("a block of " + std::to_string(size) + " bytes is still allocated");
  return failures;
}

}  // namespace kvs::standin::host

using kvs::standin::host::EnsureReset;
using kvs::standin::host::HostHeap;

void* acHeapAlloc(AcHeap* heap, std::size_t size) {
  EnsureReset();
  kvs::standin::host::CheckDefaultHeap(heap, "acHeapAlloc");
  return HostHeap::Instance().Alloc(size);
}

void acHeapFree(AcHeap* heap, void* block) {
  EnsureReset();
  kvs::standin::host::CheckDefaultHeap(heap, "acHeapFree");
  HostHeap::Instance().Free(block);
}

namespace kvs::testing::host {

std::vector<std::uint64_t> liveHeapBlocks() {
  kvs::standin::host::EnsureReset();
  return HostHeap::Instance().LiveBlocks();
}

void checkHeapBlocksAtEnd() {
  kvs::standin::host::EnsureReset();
  HostHeap::Instance().CheckAtEnd();
}

}  // namespace kvs::testing::host
