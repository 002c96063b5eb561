// The host heap behind acHeapAlloc/acHeapFree: accounting, the "host.heap" fault and the live-block check.
#include "heap/HostHeap.h"

#include "module/HostReset.h"

#include <Host/AcBase.h>
#include <Host/Testing/HostTesting.h>
#include <Windows/AddressSanitizer.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstdlib>

#ifdef KVS_ADDRESS_SANITIZER
// The sanitizer's allocator query: whether p was returned by the allocator and is not yet freed.
extern "C" int __sanitizer_get_ownership(const volatile void* p);
#endif

namespace kvs::standin::host {

namespace {

constexpr std::size_t kMaxBlockSize = 0x7FFFFFFF;

// The header before each block's bytes (see the implementation notes in the class's header).
struct Header {
  Header* prev;
  Header* next;
  std::uint64_t sequence;
  std::uint32_t size;   // at most kMaxBlockSize
  std::uint32_t guard;  // kGuard mixed with the header's address while live, 0 once freed
};
constexpr std::size_t kBlockAlignment = 16;
static_assert(sizeof(Header) % kBlockAlignment == 0, "the caller's bytes keep malloc's alignment");

constexpr std::uint32_t kGuard = 0xCCA11E47u;

// The live list's anchor: its next is the oldest live block, its prev the newest.
constinit Header s_live{&s_live, &s_live, 0, 0, 0};
constinit std::uint64_t s_nextSequence = 1;
constinit std::uint64_t s_asked = 0;
constinit std::uint64_t s_refused = 0;
constinit std::uint64_t s_testMark = 0;
constinit bool s_checkRequested = false;
constinit bool s_checkRegistered = false;

void CheckDefaultHeap(AcHeap* heap, const char* function) {
  if (heap && kvs::testing::active()) kvs::testing::misuse(std::string(function) + ": only the default heap exists");
}

std::uint32_t GuardOf(const Header* header) {
  const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(header));
  return kGuard ^ static_cast<std::uint32_t>(address ^ (address >> 32));
}

// Whether the header may be read at all: under the address sanitizer only when it starts a live heap
// block, so that a freed or foreign pointer is refused without touching its memory.
bool Readable(const Header* header) {
#ifdef KVS_ADDRESS_SANITIZER
  return __sanitizer_get_ownership(header) != 0;
#else
  (void)header;
  return true;
#endif
}

// The header of a live block of this heap, null for anything else.
Header* LiveHeader(void* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  if (address % kBlockAlignment != 0 || address < sizeof(Header)) return nullptr;
  auto* header = reinterpret_cast<Header*>(address - sizeof(Header));
  if (!Readable(header) || header->guard != GuardOf(header)) return nullptr;
  if (header->prev->next != header || header->next->prev != header) return nullptr;
  return header;
}

}  // namespace

// Holds no state (see the implementation notes): constant-initialised, so no first-use check either.
namespace {
constinit HostHeap s_heap;
}  // namespace

HostHeap& HostHeap::Instance() { return s_heap; }

void* HostHeap::Alloc(std::size_t size) {
  ++s_asked;
  auto* header = kvs::testing::faults().check("host.heap") || size > kMaxBlockSize
                     ? nullptr
                     : static_cast<Header*>(std::malloc(sizeof(Header) + size));
  if (!header) {
    ++s_refused;
    return nullptr;
  }
  header->prev = s_live.prev;
  header->next = &s_live;
  s_live.prev->next = header;
  s_live.prev = header;
  header->size = static_cast<std::uint32_t>(size);
  header->sequence = s_nextSequence++;
  header->guard = GuardOf(header);
  return header + 1;
}

void HostHeap::Free(void* block) {
  if (!block) return;
  Header* header = LiveHeader(block);
  if (!header) {
    if (kvs::testing::active()) kvs::testing::misuse("acHeapFree of a block the host heap did not give");
    return;
  }
  header->prev->next = header->next;
  header->next->prev = header->prev;
  // A volatile store: the compiler would drop a plain one as dead before free, leaving a freed block
  // that still passes as live.
  *static_cast<volatile std::uint32_t*>(&header->guard) = 0;
  std::free(header);
}

std::uint64_t HostHeap::Allocations() const { return s_asked; }

std::uint64_t HostHeap::Refusals() const { return s_refused; }

std::vector<std::uint64_t> HostHeap::BlocksAfter(std::uint64_t mark) const {
  // The list runs in allocation order, so the blocks after the mark are its tail.
  std::vector<std::uint64_t> sizes;
  for (const Header* header = s_live.prev; header != &s_live && header->sequence > mark; header = header->prev)
    sizes.push_back(header->size);
  std::reverse(sizes.begin(), sizes.end());
  return sizes;
}

void HostHeap::StartTest() {
  s_testMark = s_nextSequence - 1;
  s_checkRequested = false;
}

void HostHeap::CheckAtEnd() {
  s_checkRequested = true;
  if (s_checkRegistered) return;
  s_checkRegistered = true;
  kvs::testing::registerEndCheck("host.heap", &HostHeap::EndCheck);
}

std::vector<std::string> HostHeap::EndCheck() {
  if (!s_checkRequested) return {};
  std::vector<std::string> failures;
  for (std::uint64_t size : Instance().BlocksAfter(s_testMark))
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
