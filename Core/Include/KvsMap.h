// The chained hash map KvsMap, the bucket-count rule, the key hashes, and the hash core that KvsMap
// shares with the extended map of kvstempl.
//
// Implementation notes: the number of buckets always comes from a fixed table of primes. A table grows
// by itself (to the prime for about ten times as many buckets) when an insertion, walking a chain, reaches
// its sixth entry; a table that cannot grow any more says once, through the debug monitor, that its
// hash is poor. Entries are carved from KT's node blocks, so a map makes one allocation per block of
// entries, not per entry. The map objects are packed (a KvsMap takes 38 bytes, so a map placed right after
// another one, as the platform lays them out, has its pointer fields unaligned): the fields are only read
// and written by member access, never bound to a reference or a pointer. Entries are laid out naturally:
// references to their keys and values are handed out, so those must be aligned.
#pragma once

#include <KT/KT.h>
#include <KVSTypes.h>
#include <KvsArray.h>
#include <KvsDebug.h>
#include <KvsMem.h>
#include <KvsPlatform.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// ---- Bucket counts -------------------------------------------------------------------------------

// The prime bucket count for a requested number of buckets: 19 for 0 or anything from 2^32 on, 1000003
// from 1000003 on, otherwise the row entry for the request's leading decimal digit (so 1..9 give 7,
// 10..19 give 19, 10909 gives 19997, 150000 gives 199999).
constexpr UINT KvsHashTableSize(std::uint64_t n) {
  constexpr UINT rows[5][10] = {
      {7, 19, 29, 37, 47, 59, 67, 79, 89, 97},
      {97, 199, 293, 397, 499, 599, 691, 797, 887, 997},
      {997, 1999, 2999, 3989, 4999, 5987, 6997, 7993, 8999, 9973},
      {9973, 19997, 29989, 39989, 49999, 59999, 69997, 79999, 89989, 99991},
      {99991, 199999, 299993, 399989, 499979, 599999, 699967, 799999, 899981, 999983},
  };
  if (n == 0 || n >= (std::uint64_t(1) << 32)) return 19;
  if (n >= 1000003) return 1000003;
  std::uint64_t scale = 10;
  for (int row = 0; row < 5; ++row, scale *= 10)
    if (n < scale * 10 || row == 4) return rows[row][n / scale];
  return 1000003;  // not reached
}

// ---- Bucket of a hash ------------------------------------------------------------------------------
// hash % size without a division for every count a table can have (the primes above and the default 11):
// with M = 2^64 / size rounded up, hash % size is the high 64 bits of ((M * hash) mod 2^64) * size, exact
// for every 32-bit hash. The counts' M sit in a table of 128 slots found by a multiplicative hash of the
// count; any other count divides.

struct KvsBucketDivisor {
  UINT size;
  std::uint64_t magic;
};
struct KvsBucketDivisors {
  KvsBucketDivisor slots[128];
};

constexpr UINT KvsDivisorSlot(UINT size) {
  return UINT(size * 0x2280E56Bu) >> 25;
}

constexpr KvsBucketDivisors KvsMakeBucketDivisors() {
  KvsBucketDivisors table{};
  UINT sizes[64] = {11, 1000003};
  int count = 2;
  for (std::uint64_t scale = 1; scale <= 100000; scale *= 10)
    for (std::uint64_t digit = 1; digit <= 9; ++digit) sizes[count++] = KvsHashTableSize(digit * scale);
  sizes[count++] = KvsHashTableSize(0);
  for (int i = 0; i < count; ++i) {
    KvsBucketDivisor& slot = table.slots[KvsDivisorSlot(sizes[i])];
    if (slot.size == sizes[i]) continue;
    if (slot.size != 0) throw "two bucket counts share a divisor slot";
    slot = {sizes[i], ~std::uint64_t(0) / sizes[i] + 1};
  }
  return table;
}
inline constexpr KvsBucketDivisors kKvsBucketDivisors = KvsMakeBucketDivisors();

// The bucket of hash in a table of size buckets.
inline UINT KvsBucketOf(UINT hash, UINT size) {
  const KvsBucketDivisor& divisor = kKvsBucketDivisors.slots[KvsDivisorSlot(size)];
  if (divisor.size == size) [[likely]]
    return UINT((static_cast<unsigned __int128>(divisor.magic * hash) * size) >> 64);
  return hash % size;
}

// ---- Key hashes ----------------------------------------------------------------------------------
// One overload per key type; a map takes the hash modulo its bucket count. Overloads for class types
// declared elsewhere are found by argument-dependent lookup.

// 32-bit integers (and the narrower ones, by promotion): the value itself.
inline UINT KvsHashKey(std::int32_t key) {
  return static_cast<UINT>(key);
}
inline UINT KvsHashKey(std::uint32_t key) {
  return key;
}

// 64-bit integers: ((key << 12) + 150889) mod 714025 with the shift and the add wrapping round in 64
// bits; a negative remainder stays negative and is then taken as unsigned 32-bit. Key 0 hashes to
// 150889.
inline UINT KvsHashKey(std::int64_t key) {
  const auto shifted = static_cast<std::int64_t>((static_cast<std::uint64_t>(key) << 12) + 150889u);
  return static_cast<UINT>(shifted % 714025);
}
inline UINT KvsHashKey(std::uint64_t key) {
  return KvsHashKey(static_cast<std::int64_t>(key));
}

// Pointers: the high 32 bits of the address XOR the low 32 bits.
template <class T>
UINT KvsHashKey(T* key) {
  const auto address = reinterpret_cast<std::uintptr_t>(key);
  return static_cast<UINT>(address >> 32) ^ static_cast<UINT>(address);
}

// GUIDs: the XOR of their four 32-bit words.
inline UINT KvsHashGuid(const void* guid) {
  UINT words[4];
  std::memcpy(words, guid, sizeof(words));
  return words[0] ^ words[1] ^ words[2] ^ words[3];
}
inline UINT KvsHashKey(const GUID& key) {
  return KvsHashGuid(&key);
}
// Work ids hash by their GUID alone, as they compare (the index takes no part).
inline UINT KvsHashKey(const kvsWorkID& key) {
  return KvsHashGuid(&key.guid);
}

// Texts: KT's string hashes (a null text hashes as the empty one).
inline UINT KvsHashKey(const WCHAR* key) {
  return KtHashStringW(key);
}
inline UINT KvsHashKey(WCHAR* key) {
  return KtHashStringW(key);
}
inline UINT KvsHashKey(const char* key) {
  return KtHashStringA(key);
}
inline UINT KvsHashKey(char* key) {
  return KtHashStringA(key);
}
inline UINT KvsHashKey(const KvsStringW& key) {
  return KtHashStringW(key.GetString());
}
inline UINT KvsHashKey(const KvsStringA& key) {
  return KtHashStringA(key.GetString());
}

// ---- Key equality ----------------------------------------------------------------------------------
// Whether a stored key equals the key a caller passes: the key type's equality; KT strings by content
// (same length and the same code units), also against a zero-terminated text (a null text is empty).
template <class KEY, class ARG_KEY>
bool KvsCompareElements(const KEY* stored, const ARG_KEY* key) {
  return *stored == *key;
}
template <class Char>
bool KvsCompareElements(const KvsStringT<Char>* stored, const KvsStringT<Char>* key) {
  const int length = stored->GetLength();
  if (length != key->GetLength()) return false;
  return std::memcmp(stored->GetString(), key->GetString(), sizeof(Char) * std::size_t(length)) == 0;
}
template <class Char>
bool KvsCompareElements(const KvsStringT<Char>* stored, const Char* const* key) {
  const Char* text = *key;
  if (!text) return stored->IsEmpty();
  const Char* own = stored->GetString();
  const int length = stored->GetLength();
  for (int i = 0; i < length; ++i)
    if (own[i] != text[i]) return false;
  return text[length] == 0;
}
template <class Char>
bool KvsCompareElements(const KvsStringT<Char>* stored, Char* const* key) {
  const Char* text = *key;
  return KvsCompareElements(stored, &text);
}

// ---- Iteration positions -------------------------------------------------------------------------
// A position of a map walk: null when the walk is over, KVS_BEFORE_START_POSITION before the first
// entry, otherwise the entry to answer next.
struct KvsPositionTag;
using KVSPOSITION = KvsPositionTag*;
#define KVS_BEFORE_START_POSITION (reinterpret_cast<KVSPOSITION>(std::intptr_t(-1)))

// ---- The hash core --------------------------------------------------------------------------------

// Where a map's core reports from: the header name and lines passed to the allocator and the traces.
struct KvsHashSite {
  const char* file;
  int initFreeLine;    // InitHashTable gives the old bucket array back
  int allocLine;       // the bucket array is allocated
  int allocFailLine;   // ... and that failed
  int rehashFreeLine;  // Rehash gives the old bucket array back
  int removeAllFreeLine;
  int nodeFailLine;  // a node block could not be had
  int warnLine;
  const char* warnText;
};

// The hash-table part shared by KvsMap and KvsMapEx (which order their fields differently): finding,
// inserting, removing, rehashing and walking entries. Derived holds the fields (m_pHashTable,
// m_nHashTableSize, m_nCount, m_pFreeList, m_pBlocks, m_nBlockSize, m_bWarned, m_bNoValues), the
// static site kSite, and four hooks called as entries come and go:
// - OnAssocAdded, before a new entry is linked; when it throws it leaves nothing behind, and the entry
//   goes back to the free list;
// - OnAssocRemoved, before a removed entry is destroyed;
// - OnAssocDestroyed, for each entry RemoveAll destroys (skipped when destroying changes nothing);
// - OnRemoveAll, when RemoveAll has emptied the table.
template <class Derived, class Assoc, class KEY, class ARG_KEY, class VALUE>
class KvsHashCore {
 public:
  // The value of key, inserting an entry with a default value when the key is absent. Throws
  // E_OUTOFMEMORY (as KvsThrowCode) when the buckets or a node block cannot be had; the map keeps its
  // entries then.
  VALUE& operator[](ARG_KEY key) { return Insert(key)->value; }

  // Copies the value of key out; false (value untouched) when the key is absent.
  bool Lookup(ARG_KEY key, VALUE& value) const {
    const Assoc* assoc = Find(key);
    if (!assoc) return false;
    value = assoc->value;
    return true;
  }
  // The stored value of key, or null.
  VALUE* PLookup(ARG_KEY key) {
    Assoc* assoc = Find(key);
    return assoc ? &assoc->value : nullptr;
  }
  const VALUE* PLookup(ARG_KEY key) const {
    const Assoc* assoc = Find(key);
    return assoc ? &assoc->value : nullptr;
  }
  // Whether key is present; position, when given, receives the entry as a walk position (null when
  // absent), from which GetNextAssoc answers that entry first.
  bool Contains(ARG_KEY key, KVSPOSITION* position = nullptr) const {
    Assoc* assoc = Find(key);
    if (position) *position = reinterpret_cast<KVSPOSITION>(assoc);
    return assoc != nullptr;
  }

  // Removes the entry of key; true when there was one.
  bool RemoveKey(ARG_KEY key) {
    Derived& map = Self();
    if (!map.m_pHashTable) return false;
    Assoc** link = &map.m_pHashTable[KvsBucketOf(KvsHashKey(key), map.m_nHashTableSize)];
    for (Assoc* assoc = *link; assoc; link = &assoc->pNext, assoc = *link) {
      if (!KvsCompareElements(&assoc->key, &key)) continue;
      *link = assoc->pNext;
      FreeAssoc(assoc);
      return true;
    }
    return false;
  }

  // Removes every entry and gives the buckets and the node blocks back; the bucket count stays.
  void RemoveAll() {
    Derived& map = Self();
    KtNodeBlock* blocks = map.m_pBlocks;
    map.m_pBlocks = nullptr;
    if (map.m_pHashTable) {
      Assoc** table = map.m_pHashTable;
      const UINT size = map.m_nHashTableSize;
      map.m_pHashTable = nullptr;
      map.m_nCount = 0;
      map.m_pFreeList = nullptr;
      if (!EntriesDieSilently())
        for (UINT bucket = 0; bucket < size; ++bucket)
          for (Assoc* assoc = table[bucket]; assoc; assoc = assoc->pNext) {
            map.OnAssocDestroyed(assoc);
            DestroyContents(assoc);
          }
      KvsMemFree(table, Derived::kSite.file, Derived::kSite.removeAllFreeLine);
    }
    map.m_nCount = 0;
    map.m_pFreeList = nullptr;
    map.OnRemoveAll();
    if (blocks) blocks->FreeDataChain();
  }

  // Sets the bucket count: a count other than the current one is rounded by KvsHashTableSize and taken
  // only by an empty map; the current count is kept as it is. allocNow allocates the buckets at once
  // (E_OUTOFMEMORY thrown when that fails, the map unchanged); nothing happens when the map already
  // has the resulting count and either has its buckets or allocNow is false.
  void InitHashTable(std::uint64_t n, bool allocNow = true) {
    Derived& map = Self();
    UINT size = static_cast<UINT>(n);
    if (n != map.m_nHashTableSize) {
      if (map.m_nCount != 0) return;
      size = KvsHashTableSize(n);
      if (size == map.m_nHashTableSize && (!allocNow || map.m_pHashTable)) return;
    } else if (!allocNow || map.m_pHashTable) {
      return;
    }
    Assoc** table = allocNow ? AllocBuckets(size) : nullptr;
    map.m_nHashTableSize = size;
    KvsMemFree(map.m_pHashTable, Derived::kSite.file, Derived::kSite.initFreeLine);
    map.m_pHashTable = table;
  }

  // Starts loading the bucket of key, for a lookup or insert of it a little later (a batch of keys in
  // random buckets then waits for their loads together rather than one after another).
  void PrefetchBucket(ARG_KEY key) const {
    const Derived& map = Self();
    if (map.m_pHashTable) __builtin_prefetch(&map.m_pHashTable[KvsBucketOf(KvsHashKey(key), map.m_nHashTableSize)], 1);
  }

  std::int32_t GetCount() const { return Self().m_nCount; }
  bool IsEmpty() const { return Self().m_nCount == 0; }
  UINT GetHashTableSize() const { return Self().m_nHashTableSize; }

  // Walk in bucket order: KVS_BEFORE_START_POSITION when there are entries, else null.
  KVSPOSITION GetStartPosition() const { return Self().m_nCount ? KVS_BEFORE_START_POSITION : nullptr; }
  // Points key and value at the entry of the position (both null first, and left so when the map has no
  // buckets or the position is null) and moves the position on: to the next entry of the chain, else to
  // the head of the next non-empty bucket, else to null.
  void GetNextAssoc(KVSPOSITION& position, const KEY*& key, VALUE*& value) {
    key = nullptr;
    value = nullptr;
    Assoc* assoc = Advance(position);
    if (!assoc) return;
    key = &assoc->key;
    value = &assoc->value;
  }
  // As above, copying the key and the value out (both untouched at the end).
  void GetNextAssoc(KVSPOSITION& position, KEY& key, VALUE& value) const {
    const Assoc* assoc = const_cast<KvsHashCore*>(this)->Advance(position);
    if (!assoc) return;
    key = assoc->key;
    value = assoc->value;
  }

 protected:
  Derived& Self() { return static_cast<Derived&>(*this); }
  const Derived& Self() const { return static_cast<const Derived&>(*this); }

  // The entry of key for a lookup (never rehashes), or null.
  Assoc* Find(ARG_KEY key) const {
    const Derived& map = Self();
    if (!map.m_pHashTable) return nullptr;
    for (Assoc* assoc = map.m_pHashTable[KvsBucketOf(KvsHashKey(key), map.m_nHashTableSize)]; assoc; assoc = assoc->pNext)
      if (KvsCompareElements(&assoc->key, &key)) return assoc;
    return nullptr;
  }

  // The entry of key, or null; bucket receives the key's bucket. With mayRehash, reaching the sixth
  // entry of a chain grows the table and starts again, or, when the table cannot grow, warns once.
  Assoc* GetAssocAt(ARG_KEY key, UINT& bucket, bool mayRehash) {
    Derived& map = Self();
    const UINT hash = KvsHashKey(key);
    for (;;) {
      bucket = KvsBucketOf(hash, map.m_nHashTableSize);
      if (!map.m_pHashTable) return nullptr;
      bool rehashed = false;
      Assoc* found = WalkChain(key, bucket, mayRehash, rehashed);
      if (!rehashed) return found;
    }
  }

  // The entry of key or a new one with a default value, linked at the head of its bucket.
  Assoc* Insert(ARG_KEY key) {
    Derived& map = Self();
    UINT bucket = 0;
    if (Assoc* found = GetAssocAt(key, bucket, true)) return found;
    if (!map.m_pHashTable) InitHashTable(map.m_nHashTableSize, true);
    Assoc* assoc = NewAssoc();
    try {
      assoc->key = key;
      map.OnAssocAdded(assoc);  // all or nothing
    } catch (...) {
      ReleaseAssoc(assoc);
      throw;
    }
    assoc->nHashValue = static_cast<std::int32_t>(bucket);
    assoc->pNext = map.m_pHashTable[bucket];
    map.m_pHashTable[bucket] = assoc;
    return assoc;
  }

  // Moves every entry to a table of the prime for ten times as many buckets; false when there are no
  // buckets or the table is at its largest size.
  bool Rehash() {
    Derived& map = Self();
    if (!map.m_pHashTable) return false;
    const UINT oldSize = map.m_nHashTableSize;
    const UINT newSize = KvsHashTableSize(UINT(oldSize * 10u));
    if (newSize == oldSize) return false;
    Assoc** oldTable = map.m_pHashTable;
    Assoc** newTable = AllocBuckets(newSize);  // throws with the map unchanged
    map.m_pHashTable = newTable;
    map.m_nHashTableSize = newSize;
    for (UINT bucket = 0; bucket < oldSize; ++bucket) {
      Assoc* next = nullptr;
      for (Assoc* assoc = oldTable[bucket]; assoc; assoc = next) {
        next = assoc->pNext;
        const UINT target = KvsBucketOf(KvsHashKey(assoc->key), newSize);
        assoc->nHashValue = static_cast<std::int32_t>(target);
        assoc->pNext = newTable[target];
        newTable[target] = assoc;
      }
    }
    KvsMemFree(oldTable, Derived::kSite.file, Derived::kSite.rehashFreeLine);
    return true;
  }

  // Takes an entry from the free list (a new node block when it is empty) and builds its key and value.
  Assoc* NewAssoc() {
    Derived& map = Self();
    if (!map.m_pFreeList) AddNodeBlock();
    Assoc* assoc = map.m_pFreeList;
    map.m_pFreeList = assoc->pNext;
    ++map.m_nCount;
    KvsConstructElements(&assoc->key, 1);
    if (!map.m_bNoValues) KvsConstructElements(&assoc->value, 1);
    return assoc;
  }

  // Destroys an unlinked entry and puts it on the free list; the last entry takes all storage with it.
  void FreeAssoc(Assoc* assoc) {
    Self().OnAssocRemoved(assoc);
    ReleaseAssoc(assoc);
  }
  // FreeAssoc without the removal hook, also for an entry that never got linked.
  void ReleaseAssoc(Assoc* assoc) {
    Derived& map = Self();
    DestroyContents(assoc);
    assoc->nHashValue = -1;
    assoc->pNext = map.m_pFreeList;
    map.m_pFreeList = assoc;
    if (--map.m_nCount == 0) RemoveAll();
  }

  // The entry of a walk position, moving the position on.
  Assoc* Advance(KVSPOSITION& position) {
    Derived& map = Self();
    if (!map.m_pHashTable || !position) return nullptr;
    Assoc* assoc =
        position == KVS_BEFORE_START_POSITION ? FirstInBuckets(0) : reinterpret_cast<Assoc*>(position);
    if (!assoc) {
      position = nullptr;
      return nullptr;
    }
    Assoc* next = assoc->pNext ? assoc->pNext : FirstInBuckets(UINT(assoc->nHashValue) + 1);
    position = reinterpret_cast<KVSPOSITION>(next);
    return assoc;
  }

  // The head of the first non-empty bucket from index first on, or null.
  Assoc* FirstInBuckets(UINT first) const {
    const Derived& map = Self();
    for (UINT bucket = first; bucket < map.m_nHashTableSize; ++bucket)
      if (map.m_pHashTable[bucket]) return map.m_pHashTable[bucket];
    return nullptr;
  }

 private:
  // Walks one chain for GetAssocAt; sets rehashed when the table grew under it (the caller retries).
  Assoc* WalkChain(ARG_KEY key, UINT bucket, bool mayRehash, bool& rehashed) {
    Derived& map = Self();
    int passed = 0;
    for (Assoc* assoc = map.m_pHashTable[bucket]; assoc; assoc = assoc->pNext, ++passed) {
      if (mayRehash && passed == 5) {
        if (Rehash()) {
          rehashed = true;
          return nullptr;
        }
        WarnOnce();
      }
      if (KvsCompareElements(&assoc->key, &key)) return assoc;
    }
    return nullptr;
  }

  void WarnOnce() {
    Derived& map = Self();
    if (map.m_bWarned) return;
    map.m_bWarned = 1;
    TraceToDebugMonitor(Derived::kSite.warnText, KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, Derived::kSite.file,
                        Derived::kSite.warnLine);
  }

  [[noreturn]] static void OutOfMemory(int line) {
    TraceToDebugMonitor("E_CHECK_OUT_OF_MEMORY", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, Derived::kSite.file,
                        line);
    throw static_cast<KvsThrowCode>(E_OUTOFMEMORY);
  }

  // A bucket array of size null heads.
  static Assoc** AllocBuckets(UINT size) {
    void* table =
        KvsMemAlloc(std::size_t(size) * sizeof(Assoc*), Derived::kSite.file, Derived::kSite.allocLine);
    if (!table) OutOfMemory(Derived::kSite.allocFailLine);
    std::memset(table, 0, std::size_t(size) * sizeof(Assoc*));
    return static_cast<Assoc**>(table);
  }

  // A new node block whose entries go on the free list so that its first entry is taken first. The
  // chain head goes through a local: in a packed map the field may sit unaligned, and KT takes it by
  // reference.
  void AddNodeBlock() {
    Derived& map = Self();
    KtNodeBlock* blocks = map.m_pBlocks;
    KtNodeBlock* block = KtNodeBlock::Create(blocks, map.m_nBlockSize, sizeof(Assoc));
    map.m_pBlocks = blocks;
    if (!block) OutOfMemory(Derived::kSite.nodeFailLine);
    Assoc* entries = static_cast<Assoc*>(block->data());
    for (UINT i = map.m_nBlockSize; i-- > 0;) {
      entries[i].nHashValue = -1;
      entries[i].pNext = map.m_pFreeList;
      map.m_pFreeList = &entries[i];
    }
  }

  // True when destroying the entries would change nothing but memory that is freed right after:
  // plain keys and values, and no switch that fills dead storage.
  static bool EntriesDieSilently() {
    if constexpr (std::is_trivially_destructible_v<KEY> && std::is_trivially_destructible_v<VALUE>)
      return !g_KvsMemSwitches.DefecateMem && !KtDefecateMem();
    return false;
  }

  void DestroyContents(Assoc* assoc) {
    if (!Self().m_bNoValues) KvsDestructElements(&assoc->value, 1);
    KvsDestructElements(&assoc->key, 1);
  }
};

// ---- KvsMap ---------------------------------------------------------------------------------------

// An entry of KvsMap: chain link, bucket index (-1 while free), key, value.
template <class KEY, class VALUE>
struct KvsMapAssoc {
  KvsMapAssoc* pNext;
  std::int32_t nHashValue;
  KEY key;
  VALUE value;
};

#pragma pack(push, 1)
// The chained hash map of the core. KEY and VALUE are stored; keys and values are passed as ARG_KEY
// and ARG_VALUE. Not copyable. The block size (entries per node block) is at least 1; 0 and anything
// from 2^32 on give 10.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE = const VALUE&>
class KvsMap : public KvsHashCore<KvsMap<KEY, ARG_KEY, VALUE, ARG_VALUE>, KvsMapAssoc<KEY, VALUE>, KEY,
                                  ARG_KEY, VALUE> {
  using Assoc = KvsMapAssoc<KEY, VALUE>;
  using Core = KvsHashCore<KvsMap, Assoc, KEY, ARG_KEY, VALUE>;
  friend Core;

 public:
  explicit KvsMap(std::uint64_t blockSize = 10) : KvsMap(blockSize, false) {}
  ~KvsMap() { this->RemoveAll(); }
  KvsMap(const KvsMap&) = delete;
  KvsMap& operator=(const KvsMap&) = delete;

  // Maps made with new come from KT's allocator.
  KVS_KT_CLASS_ALLOCATION(kSite.file, 47)

  // Inserts or replaces the value of key.
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }

 protected:
  // For sets over this layout: with noValues the entries' values are neither built nor destroyed.
  KvsMap(std::uint64_t blockSize, bool noValues)
      : m_nBlockSize(blockSize == 0 || blockSize > 0xFFFFFFFFu ? 10 : UINT(blockSize)),
        m_bNoValues(noValues) {}

  static constexpr KvsHashSite kSite = {"Core\\Include\\KvsMap.h",
                                        551,
                                        556,
                                        557,
                                        526,
                                        600,
                                        640,
                                        690,
                                        "Increase size of hash table or optimize KvsHashKey function"};

 private:
  void OnAssocAdded(Assoc*) {}
  void OnAssocRemoved(Assoc*) {}
  void OnAssocDestroyed(Assoc*) {}
  void OnRemoveAll() {}

  Assoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 11;
  std::int32_t m_nCount = 0;
  Assoc* m_pFreeList = nullptr;
  KtNodeBlock* m_pBlocks = nullptr;
  UINT m_nBlockSize;
  std::uint8_t m_bWarned = 0;
  std::uint8_t m_bNoValues;
};
#pragma pack(pop)

// A map holds pointers to its storage and nothing that points into itself.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
struct KvsIsRawMovable<KvsMap<KEY, ARG_KEY, VALUE, ARG_VALUE>> : std::true_type {};
static_assert(sizeof(KvsMap<std::int32_t, std::int32_t, std::int32_t>) == 38,
              "the platform's packed map layout");

// ---- Sets ------------------------------------------------------------------------------------------

// What a set adds to the map it is built on (KvsMap or KvsMapEx, constructed with no values): Add,
// Remove and CopyTo; a set has no values to look up or assign.
template <class Map, class KEY, class ARG_KEY>
class KvsSetOf : public Map {
 public:
  // Inserts key; true when the count grew, false when the key was there already.
  bool Add(ARG_KEY key) {
    const std::int32_t before = this->GetCount();
    this->Insert(key);
    return this->GetCount() != before;
  }
  // Removes key; true when it was there.
  bool Remove(ARG_KEY key) { return this->RemoveKey(key); }

  // Empties array, then fills it with the keys in walk order (GetNextAssoc).
  template <class ARG_TYPE>
  void CopyTo(KvsArray<KEY, ARG_TYPE>& array) {
    array.RemoveAll();
    if (this->IsEmpty()) return;
    array.SetSize(this->GetCount());
    KVSPOSITION position = this->GetStartPosition();
    const KEY* key = nullptr;
    std::uint8_t* unused = nullptr;
    for (std::int32_t i = 0; position; ++i) {
      this->GetNextAssoc(position, key, unused);
      array.m_pData[i] = *key;
    }
  }

 protected:
  using Map::Map;

 private:
  using Map::operator[];
  using Map::Lookup;
  using Map::PLookup;
  using Map::SetAt;
};

#pragma pack(push, 1)
// The hash set over KvsMap's packed layout (38 bytes): the keys alone, node blocks of 10 entries and 11
// buckets by default.
template <class KEY, class ARG_KEY = const KEY&>
class KvsHashset : public KvsSetOf<KvsMap<KEY, ARG_KEY, std::uint8_t, std::uint8_t>, KEY, ARG_KEY> {
  using Map = KvsMap<KEY, ARG_KEY, std::uint8_t, std::uint8_t>;

 public:
  explicit KvsHashset(std::uint64_t blockSize = 10) : KvsSetOf<Map, KEY, ARG_KEY>(blockSize, true) {}

  // Sets made with new come from KT's allocator.
  KVS_KT_CLASS_ALLOCATION(Map::kSite.file, 971)
};
#pragma pack(pop)

template <class KEY, class ARG_KEY>
struct KvsIsRawMovable<KvsHashset<KEY, ARG_KEY>> : std::true_type {};
static_assert(sizeof(KvsHashset<std::int32_t, std::int32_t>) == 38, "the platform's packed set layout");
