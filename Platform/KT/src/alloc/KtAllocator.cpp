// The shared KT heap with per-block accounting, the "kt.alloc" fault point and the live-block check.
#include "alloc/KtAllocator.h"

#include "module/KtReset.h"

#include <KT/Testing/KtAllocationCount.h>
#include <Windows/AddressSanitizer.h>
#include <Windows/Testing/Faults.h>
#include <Windows/Testing/Testing.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <tuple>

#ifdef KVS_ADDRESS_SANITIZER
// The sanitizer's allocator query (not every compiler ships its header): whether p was returned by the
// allocator and is not yet freed; and its marking of bytes that may not be touched.
extern "C" int __sanitizer_get_ownership(const volatile void* p);
extern "C" void __asan_poison_memory_region(const volatile void* addr, std::size_t size);
extern "C" void __asan_unpoison_memory_region(const volatile void* addr, std::size_t size);
#endif

namespace kvs::standin::kt {

namespace {

// One allocation site: the file name as the callers pass it (told apart by address: callers pass
// literals), the line and the kind; its base name and the plain counts of its live blocks and bytes.
struct Site {
  const char* fileKey;
  std::int32_t line;
  std::uint8_t kind;
  std::string file;
  std::uint64_t blocks = 0;
  std::uint64_t bytes = 0;
};

// The header before each block's bytes (see the implementation notes in the class's header).
struct Header {
  Header* prev;
  Header* next;
  Site* site;
  std::uint32_t size;      // the caller's bytes (at most KT_MAX_BLOCK_SIZE)
  std::uint32_t room;      // the bytes the malloc block has for them, spare room included
  std::uint64_t sequence;  // allocation number, kept by Realloc
  std::uint64_t guard;     // kGuard mixed with the header's address while live, 0 once freed
};
constexpr std::size_t kBlockAlignment = 16;
static_assert(sizeof(Header) % kBlockAlignment == 0, "the caller's bytes keep malloc's alignment");
static_assert(KT_MAX_BLOCK_SIZE <= 0xFFFFFFFFu / 2, "a block's size and spare room fit the header's words");

constexpr std::uint64_t kGuard = 0x4B54A110CB10C6A7ull;
constexpr std::size_t kFirstSiteSlots = 256;

constinit KtAllocator s_allocator;

// The live list's anchor: its next is the oldest live block, its prev the newest.
constinit Header s_live{&s_live, &s_live, nullptr, 0, 0, 0, 0};
constinit std::uint64_t s_nextSequence = 1;
constinit std::uint64_t s_testMark = 0;  // blocks numbered above it belong to the current test
constinit bool s_checkRequested = false;
constinit bool s_checkRegistered = false;

// The sites: an open-addressed table of a power-of-two size, at most half full; never freed.
constinit Site** s_sites = nullptr;
constinit std::size_t s_siteSlots = 0;
constinit std::size_t s_siteCount = 0;

// The file name without its folders (either separator).
std::string BaseName(const char* file) {
  if (!file) return {};
  const char* base = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

// Whether a test runs (its reset then registered); asked at most once a call and only where it matters
// (the fault point and misuse reports live only in tests).
bool Testing() {
  if (!kvs::testing::active()) return false;
  EnsureReset();
  return true;
}

// Requests that asked the fault point: the count a test arming the nth allocation measures against.
constinit std::uint64_t s_faultAsks = 0;

bool FaultFires(bool testing) {
  if (!testing) return false;
  ++s_faultAsks;
  return kvs::testing::faults().check("kt.alloc").has_value();
}

std::uint64_t GuardOf(const Header* header) { return kGuard ^ reinterpret_cast<std::uintptr_t>(header); }

// Clears a block's guard before its memory goes back to malloc. The store is volatile: the compiler
// would otherwise drop it as dead before free, and a freed block would still pass as live.
void WipeGuard(Header* header) { *static_cast<volatile std::uint64_t*>(&header->guard) = 0; }

std::size_t SiteSlot(const char* file, std::int32_t line, std::uint8_t kind) {
  std::uint64_t hash = reinterpret_cast<std::uintptr_t>(file) * 0x9E3779B97F4A7C15ull;
  hash ^= ((std::uint64_t(std::uint32_t(line)) << 8) | kind) * 0xC2B2AE3D27D4EB4Full;
  return std::size_t(hash ^ (hash >> 29)) & (s_siteSlots - 1);
}

void PlaceSite(Site* site) {
  std::size_t slot = SiteSlot(site->fileKey, site->line, site->kind);
  while (s_sites[slot]) slot = (slot + 1) & (s_siteSlots - 1);
  s_sites[slot] = site;
}

// Doubles the site table (or makes the first); false when memory runs out.
bool GrowSites() {
  const std::size_t oldSlots = s_siteSlots;
  Site** const old = s_sites;
  auto** table = static_cast<Site**>(std::calloc(oldSlots ? oldSlots * 2 : kFirstSiteSlots, sizeof(Site*)));
  if (!table) return false;
  s_sites = table;
  s_siteSlots = oldSlots ? oldSlots * 2 : kFirstSiteSlots;
  for (std::size_t i = 0; i < oldSlots; ++i)
    if (old[i]) PlaceSite(old[i]);
  std::free(old);
  return true;
}

// The last site asked for: a loop allocating from one place finds its site without hashing.
constinit Site* s_lastSite = nullptr;

// A new site for a request, placed in the table; null when memory runs out. Out of line: it runs once
// per site.
[[gnu::noinline]] Site* AddSite(const char* file, std::int32_t line, std::uint8_t kind) {
  if ((s_siteCount + 1) * 2 > s_siteSlots && !GrowSites()) return nullptr;
  Site* site = new (std::nothrow) Site{file, line, kind, BaseName(file)};
  if (!site) return nullptr;
  PlaceSite(site);
  ++s_siteCount;
  return site;
}

bool IsSite(const Site* site, const char* file, std::int32_t line, std::uint8_t kind) {
  return site->fileKey == file && site->line == line && site->kind == kind;
}

// The site of a request, made on its first use; null when memory runs out.
inline Site* SiteOf(const char* file, std::int32_t line, std::uint8_t kind) {
  if (Site* last = s_lastSite; last && IsSite(last, file, line, kind)) return last;
  Site* found = nullptr;
  if (s_siteSlots) {
    for (std::size_t slot = SiteSlot(file, line, kind); Site* site = s_sites[slot]; slot = (slot + 1) & (s_siteSlots - 1))
      if (IsSite(site, file, line, kind)) {
        found = site;
        break;
      }
  }
  if (!found) found = AddSite(file, line, kind);
  if (found) s_lastSite = found;
  return found;
}

void Account(Header* header, Site* site, std::uint64_t size) {
  header->site = site;
  header->size = std::uint32_t(size);
  ++site->blocks;
  site->bytes += size;
}

void Discount(const Header* header) {
  --header->site->blocks;
  header->site->bytes -= header->size;
}

// Moves a live block's accounting to its new size and site; on the same site only the bytes change (one
// update of the counters, which the processor then need not wait for).
void Reaccount(Header* header, Site* site, std::uint64_t size) {
  if (header->site != site) {
    Discount(header);
    Account(header, site, size);
    return;
  }
  site->bytes = site->bytes - header->size + size;
  header->size = std::uint32_t(size);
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

// The header of a live block of this allocator, null for anything else.
Header* LiveHeader(void* block) {
  const auto address = reinterpret_cast<std::uintptr_t>(block);
  if (address % kBlockAlignment != 0 || address < sizeof(Header)) return nullptr;
  auto* header = reinterpret_cast<Header*>(address - sizeof(Header));
  if (!Readable(header) || header->guard != GuardOf(header)) return nullptr;
  if (header->prev->next != header || header->next->prev != header) return nullptr;
  return header;
}

void* BytesOf(Header* header) { return header + 1; }

// Marks the bytes of a block between two sizes as off limits (spare) or usable again to the address
// sanitizer, so that the spare room of a grown block is no more usable than the end of any other block.
void MarkSpare(Header* header, std::uint64_t from, std::uint64_t to, bool spare) {
#ifdef KVS_ADDRESS_SANITIZER
  if (to <= from) return;
  char* const start = static_cast<char*>(BytesOf(header)) + from;
  if (spare)
    __asan_poison_memory_region(start, to - from);
  else
    __asan_unpoison_memory_region(start, to - from);
#else
  (void)header, (void)from, (void)to, (void)spare;
#endif
}

// The spare room a block growing to size asks malloc for: half its size again (at most 16 MiB), so that a
// block grown step by step (an array, a string) moves about every other step.
std::uint64_t SpareFor(std::uint64_t size) { return std::min<std::uint64_t>(size / 2, std::uint64_t(16) << 20); }

// Freed blocks kept for reuse, by size class: class c lists malloc blocks of at least c * 16 bytes (header
// included), linked through their first word. Many objects of a few sizes are freed and made again in
// turn (a drawing's objects as it is closed and the next one read): a block of the class answers such a
// request without a walk of malloc's bins. Only blocks up to 4 KiB, and at most 256 MiB in all, are kept.
// Under the address sanitizer every block goes back to malloc, whose quarantine finds a use after free.
using kvs::kKeepFreedBlocks;
constexpr std::uint64_t kClassBytes = 16;
constexpr std::uint64_t kKeptClasses = 4096 / kClassBytes + 1;
constexpr std::uint64_t kMostKeptBytes = std::uint64_t(256) << 20;
// The distance between the lines a prefetch of a kept block asks for (a cache line), and the most of a
// block it asks for (an object's first kilobyte; the rest of a large block may never be touched).
constexpr std::uint64_t kPrefetchStride = 64;
constexpr std::uint64_t kMostPrefetched = 1024;

struct KeptBlock {
  KeptBlock* next;
};
constinit KeptBlock* s_kept[kKeptClasses] = {};
constinit std::uint64_t s_keptBytes = 0;

// The class whose blocks all hold a header and size bytes.
std::uint64_t ClassFor(std::uint64_t size) { return (sizeof(Header) + size + kClassBytes - 1) / kClassBytes; }

// A kept block for a header and size bytes, room receiving what its class holds; null when none is kept.
Header* TakeKept(std::uint64_t size, std::uint32_t& room) {
  const std::uint64_t klass = ClassFor(size);
  if (!kKeepFreedBlocks || klass >= kKeptClasses || !s_kept[klass]) return nullptr;
  KeptBlock* block = s_kept[klass];
  s_kept[klass] = block->next;
  // The next block of the class is likely asked for soon (objects are made in runs, and a new object's
  // constructor writes all of it): its lines are loaded now, while the caller works on this one.
  if (const KeptBlock* next = block->next) {
    const char* const bytes = reinterpret_cast<const char*>(next);
    for (std::uint64_t offset = 0; offset < std::min(klass * kClassBytes, kMostPrefetched); offset += kPrefetchStride)
      __builtin_prefetch(bytes + offset, 1);
  }
  s_keptBytes -= klass * kClassBytes;
  room = std::uint32_t(klass * kClassBytes - sizeof(Header));
  return reinterpret_cast<Header*>(block);
}

// A new malloc block for a header and size bytes; room receives the bytes it holds for the caller (a
// block that may be kept later is rounded up to its class).
Header* NewBlock(std::uint64_t size, std::uint32_t& room) {
  const std::uint64_t klass = ClassFor(size);
  const std::uint64_t bytes = kKeepFreedBlocks && klass < kKeptClasses ? klass * kClassBytes : sizeof(Header) + size;
  room = std::uint32_t(bytes - sizeof(Header));
  return static_cast<Header*>(std::malloc(bytes));
}

// Keeps a freed block (its guard wiped) for reuse, or gives it back to malloc. Only a block as Alloc made
// it (its room its size rounded up to the class) is kept: a block that Realloc grew came from realloc
// and goes back to it, so that the next array grown the same way finds that memory there.
void KeepOrFree(Header* header) {
  const std::uint64_t klass = ClassFor(header->size);
  const bool asMade = header->room == klass * kClassBytes - sizeof(Header);
  if (!kKeepFreedBlocks || !asMade || klass >= kKeptClasses || s_keptBytes + klass * kClassBytes > kMostKeptBytes) {
    std::free(header);
    return;
  }
  auto* block = reinterpret_cast<KeptBlock*>(header);
  block->next = s_kept[klass];
  s_kept[klass] = block;
  s_keptBytes += klass * kClassBytes;
}

}  // namespace

constinit IKtAllocator* g_pKtAllocator = &s_allocator;

KtAllocator& KtAllocator::Instance() { return s_allocator; }

void* KtAllocator::Alloc(std::uint64_t size, const char* file, std::int32_t line, std::uint8_t kind) {
  if (FaultFires(Testing()) || size > KT_MAX_BLOCK_SIZE) return nullptr;
  Site* site = SiteOf(file, line, kind);
  if (!site) return nullptr;
  std::uint32_t room = 0;
  Header* header = TakeKept(size, room);
  if (!header) header = NewBlock(size, room);
  if (!header) return nullptr;
  header->prev = s_live.prev;
  header->next = &s_live;
  s_live.prev->next = header;
  s_live.prev = header;
  header->sequence = s_nextSequence++;
  Account(header, site, size);
  header->room = room;
  header->guard = GuardOf(header);
  return BytesOf(header);
}

void* KtAllocator::Realloc(void* block, std::uint64_t size, const char* file, std::int32_t line) {
  if (!block) return Alloc(size, file, line, 0);
  Header* header = LiveHeader(block);
  if (!header) {
    if (Testing()) kvs::testing::misuse("KT Realloc of a block the allocator does not own");
    return nullptr;
  }
  if (size == 0) {
    Free(block, file, line, header->site->kind);
    return nullptr;
  }
  // Only growing may fail, so only growing asks whether a test runs (for the fault point).
  if (size > header->size && (FaultFires(Testing()) || size > KT_MAX_BLOCK_SIZE)) return nullptr;
  // A block reallocated from the site that made it (an array growing) keeps its site without a search.
  Site* site = header->site;
  if (site->fileKey != file || site->line != line) site = SiteOf(file, line, site->kind);
  if (!site) return nullptr;
  // A block growing within the room its malloc block has stays where it is.
  const std::uint64_t oldSize = header->size;
  if (size > oldSize && size <= header->room) {
    MarkSpare(header, oldSize, size, false);
    Reaccount(header, site, size);
    return block;
  }
  // realloc may free the old place: no valid guard may stay behind there. A growing block asks for spare
  // room, and for its bare size when that is not to be had.
  WipeGuard(header);
  Header* moved = nullptr;
  std::uint64_t room = size + SpareFor(size);
  if (size > oldSize) moved = static_cast<Header*>(std::realloc(header, sizeof(Header) + room));
  if (!moved) {
    room = size;
    moved = static_cast<Header*>(std::realloc(header, sizeof(Header) + room));
  }
  if (!moved) {
    header->guard = GuardOf(header);
    return nullptr;
  }
  moved->prev->next = moved;
  moved->next->prev = moved;
  Reaccount(moved, site, size);
  moved->room = std::uint32_t(room);
  MarkSpare(moved, size, room, true);
  moved->guard = GuardOf(moved);
  return BytesOf(moved);
}

void KtAllocator::Free(void* block, const char*, std::int32_t, std::uint8_t) {
  if (!block) return;
  Header* header = LiveHeader(block);
  if (!header) {
    if (Testing()) kvs::testing::misuse("KT Free of a block the allocator does not own");
    return;
  }
  header->prev->next = header->next;
  header->next->prev = header->prev;
  Discount(header);
  WipeGuard(header);
  KeepOrFree(header);
}

std::vector<kvs::testing::kt::LiveBlock> KtAllocator::BlocksAfter(std::uint64_t mark) {
  // The list runs in allocation order, so the blocks after the mark are its tail.
  std::vector<kvs::testing::kt::LiveBlock> result;
  for (const Header* header = s_live.prev; header != &s_live && header->sequence > mark; header = header->prev)
    result.push_back({header->site->file, header->site->line, header->site->kind, header->size});
  std::reverse(result.begin(), result.end());
  return result;
}

std::vector<kvs::testing::kt::LiveBlock> KtAllocator::LiveBlocks() const { return BlocksAfter(0); }

std::vector<kvs::testing::kt::LiveBlock> KtAllocator::TestBlocks() const { return BlocksAfter(s_testMark); }

std::vector<kvs::testing::kt::SiteCount> KtAllocator::LiveSites() const {
  // Sites are told apart by file name address: equal names from several modules are summed here.
  std::map<std::tuple<std::string, std::int32_t, std::uint8_t>, kvs::testing::kt::SiteCount> merged;
  for (std::size_t i = 0; i < s_siteSlots; ++i) {
    const Site* site = s_sites[i];
    if (!site || site->blocks == 0) continue;
    auto& count = merged[{site->file, site->line, site->kind}];
    count = {site->file, site->line, site->kind, count.blocks + site->blocks, count.bytes + site->bytes};
  }
  std::vector<kvs::testing::kt::SiteCount> result;
  result.reserve(merged.size());
  for (const auto& [key, count] : merged) result.push_back(count);
  return result;
}

void KtAllocator::StartTest() {
  s_testMark = s_nextSequence - 1;
  s_checkRequested = false;
}

void KtAllocator::CheckAtEnd() {
  EnsureReset();
  s_checkRequested = true;
  if (s_checkRegistered) return;
  s_checkRegistered = true;
  kvs::testing::registerEndCheck("kt.liveBlocks", &KtAllocator::EndCheck);
}

std::vector<std::string> KtAllocator::EndCheck() {
  if (!s_checkRequested) return {};
  std::vector<std::string> failures;
  for (const auto& block : BlocksAfter(s_testMark))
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

std::vector<SiteCount> liveSites() {
  kvs::standin::kt::EnsureReset();
  return kvs::standin::kt::KtAllocator::Instance().LiveSites();
}

void checkLiveBlocksAtEnd() { kvs::standin::kt::KtAllocator::Instance().CheckAtEnd(); }

std::uint64_t allocationRequests() { return kvs::standin::kt::s_faultAsks; }

}  // namespace kvs::testing::kt
