// The extended hash map KvsMapEx (ordered mode, guarded walks, Compact) and the hash set KvsHashsetEx.
//
// Implementation notes: KvsMapEx has the hash core of KvsMap. In ordered mode it also keeps, in
// insertion order, an array of pointers to the stored keys and one of pointers to the stored values;
// each entry knows its slot. A removal leaves null slots (holes) behind, so slot indices stay valid
// while a walk runs; Compact closes the holes, but never while a walk holds the map's iterator guard.
// The guard is a small block of the ordinary heap that outlives the map while walks still refer to it.
// The fields keep the order of the platform's layout, each at its natural alignment (112 bytes, not
// packed): the guard pointer and the two arrays are used in place, and their member calls need them
// aligned.
#pragma once

#include <KvsArray.h>
#include <KvsMap.h>

#include <cstddef>
#include <cstdint>

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE = const VALUE&>
class KvsMapEx;

// The iterator guard of one KvsMapEx: how many walks refer to it, and whether the map still lives.
struct KvsMapExGuard {
  std::int32_t nIterators;
  std::uint8_t bAlive;
};
static_assert(sizeof(KvsMapExGuard) == 8);

// The position of a guarded walk over a KvsMapEx (see KvsMapEx::StartWalk). While it is not empty it
// holds the map's guard; it lets go at the end of the walk, on Release and when destroyed, and the last
// position to let go of a dead map's guard frees it. Copies hold the guard too.
class KvsMapExPosition {
 public:
  KvsMapExPosition() = default;
  KvsMapExPosition(const KvsMapExPosition& other) { CopyFrom(other); }
  KvsMapExPosition& operator=(const KvsMapExPosition& other) {
    if (this != &other) {
      Release();
      CopyFrom(other);
    }
    return *this;
  }
  ~KvsMapExPosition() { Release(); }

  // True when no walk is under way (both numbers -1, no entry, no guard).
  bool IsEmpty() const { return m_pGuard == nullptr; }
  // Ends the walk: lets go of the guard and empties the position.
  void Release() {
    if (m_pGuard && --m_pGuard->nIterators == 0 && !m_pGuard->bAlive) delete m_pGuard;
    m_nIndex = -1;
    m_nDirection = -1;
    m_pAssoc = nullptr;
    m_pGuard = nullptr;
  }

 private:
  template <class, class, class, class>
  friend class KvsMapEx;

  void Attach(KvsMapExGuard* guard) {
    m_pGuard = guard;
    ++guard->nIterators;
  }
  void CopyFrom(const KvsMapExPosition& other) {
    m_nIndex = other.m_nIndex;
    m_nDirection = other.m_nDirection;
    m_pAssoc = other.m_pAssoc;
    if (other.m_pGuard) Attach(other.m_pGuard);
  }

  // Ordered walks: the slot to look at next and the direction (1 towards the end, 0 towards the start).
  // Walks in bucket order: index 0, direction 1. Both -1 when the position is empty.
  std::int32_t m_nIndex = -1;
  std::int32_t m_nDirection = -1;
  void* m_pAssoc = nullptr;  // the entry answered last (ordered walks), the entry to answer next (others)
  KvsMapExGuard* m_pGuard = nullptr;
};
static_assert(sizeof(KvsMapExPosition) == 24);

// An entry of KvsMapEx: chain link, bucket index (-1 while free), key, value, and the entry's slot in
// the ordered arrays (-1 when the ordered mode is off).
template <class KEY, class VALUE>
struct KvsMapExAssoc {
  KvsMapExAssoc* pNext;
  std::int32_t nHashValue;
  KEY key;
  VALUE value;
  std::int32_t nPosition;
};

// The extended map: KvsMap's hash core with an optional insertion order. Copyable: a copy empties the
// target, then takes the source's block size, bucket count, flags and entries (in the source's
// insertion order when it is ordered).
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class KvsMapEx : public KvsHashCore<KvsMapEx<KEY, ARG_KEY, VALUE, ARG_VALUE>, KvsMapExAssoc<KEY, VALUE>, KEY,
                                    ARG_KEY, VALUE> {
  using Assoc = KvsMapExAssoc<KEY, VALUE>;
  using Core = KvsHashCore<KvsMapEx, Assoc, KEY, ARG_KEY, VALUE>;
  friend Core;

 public:
  // blockSize: entries per node block (0 and anything from 2^32 on give 10); ordered: keep the
  // insertion order (the system's maps all do).
  explicit KvsMapEx(std::uint64_t blockSize = 10, bool ordered = true)
      : KvsMapEx(blockSize, ordered, false) {}
  KvsMapEx(const KvsMapEx& other) : KvsMapEx(other.m_nBlockSize, other.m_bOrdered, other.m_bNoValues) {
    CopyFrom(other);
  }
  KvsMapEx& operator=(const KvsMapEx& other) {
    if (this != &other) {
      this->RemoveAll();
      CopyFrom(other);
    }
    return *this;
  }
  // Frees the guard, or leaves it to the walks that still hold it.
  ~KvsMapEx() {
    if (m_pGuard->nIterators == 0)
      delete m_pGuard;
    else
      m_pGuard->bAlive = 0;
    m_pGuard = nullptr;
    this->RemoveAll();
  }

  // Maps made with new come from KT's allocator.
  KVS_KT_CLASS_ALLOCATION(kSite.file, 2515)

  // Inserts or replaces the value of key.
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }

  bool IsOrdered() const { return m_bOrdered != 0; }
  std::int32_t GetHoleCount() const { return m_nHoles; }
  // The stored keys and values in insertion order, with null slots for removed entries (ordered mode;
  // both empty otherwise, the values also for maps that keep none).
  const KvsArray<KEY*, KEY*>& GetKeyArray() const { return m_arrKeys; }
  const KvsArray<VALUE*, VALUE*>& GetValueArray() const { return m_arrValues; }

  // The stored key at slot index; an empty slot moves index one slot at a time towards the end
  // (direction > 0) or the start (direction <= 0) until an occupied slot or the end of the array.
  // Null when the ordered mode is off, index lies outside the array, or no occupied slot is left.
  KEY* GetKeyAtPosition(std::int32_t& index, int direction) const {
    return Walk(m_arrKeys, index, direction);
  }
  // The same over the values; always null for a map that keeps no values.
  VALUE* GetValueAtPosition(std::int32_t& index, int direction) const {
    if (m_bNoValues) return nullptr;
    return Walk(m_arrValues, index, direction);
  }

  // Closes the holes of the ordered arrays and answers how many it removed. Nothing (0) when the mode is
  // off, a walk holds the guard, or there are no holes; unless force is set, also nothing when the holes
  // are at most half of the slots or there are 20 slots or fewer.
  std::int32_t Compact(bool force);

  // Starts a guarded walk: in insertion order (forward, or backward from the last slot) in ordered mode,
  // else in bucket order. False, the position empty, when the map has no entries.
  bool StartWalk(KvsMapExPosition& position, bool forward = true) const;
  // Points key and value at the next entry of the walk (value null for a map that keeps no values) and
  // answers true; at the end answers false and releases the position. An ordered walk may remove
  // entries as it goes (the slots stay put while the guard is held).
  bool WalkNext(KvsMapExPosition& position, const KEY*& key, VALUE*& value);

 protected:
  KvsMapEx(std::uint64_t blockSize, bool ordered, bool noValues)
      : m_nBlockSize(blockSize == 0 || blockSize > 0xFFFFFFFFu ? 10 : UINT(blockSize)),
        m_bOrdered(ordered),
        m_pGuard(new KvsMapExGuard{0, 1}),
        m_bNoValues(noValues) {}

  static constexpr KvsHashSite kSite = {
      "Core\\Include\\kvstempl.h",
      3447,
      3452,
      3453,
      3422,
      3462,
      3510,
      3575,
      "Increase the size of a hash table or optimize an KvsHashKey function"};

 private:
  static Assoc* AssocOfKey(KEY* key) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    return reinterpret_cast<Assoc*>(reinterpret_cast<char*>(key) - offsetof(Assoc, key));
#pragma GCC diagnostic pop
  }

  template <class T>
  T* Walk(const KvsArray<T*, T*>& slots, std::int32_t& index, int direction) const {
    if (!m_bOrdered || index < 0 || index >= slots.GetSize()) return nullptr;
    const int step = direction > 0 ? 1 : -1;
    while (!slots[index]) {
      index += step;
      if (index < 0 || index >= slots.GetSize()) return nullptr;
    }
    return slots[index];
  }

  void OnAssocAdded(Assoc* assoc) {
    if (!m_bOrdered) {
      assoc->nPosition = -1;
      return;
    }
    assoc->nPosition = -1;
    const std::int32_t slot = m_arrKeys.GetSize();
    Append(m_arrKeys, &assoc->key);
    if (!m_bNoValues) {
      try {
        Append(m_arrValues, &assoc->value);
      } catch (...) {
        m_arrKeys.SetSize(slot);
        throw;
      }
    }
    assoc->nPosition = slot;
  }
  // KvsArray::Add, with the common case (room in the block) done here: a pointer needs no construction.
  template <class T>
  static void Append(KvsArray<T*, T*>& slots, T* pointer) {
    if (slots.m_nSize < slots.m_nMaxSize && !g_KvsMemSwitches.JumpArrOnAdd) {
      slots.m_pData[slots.m_nSize++] = pointer;
      return;
    }
    AppendGrowing(slots, pointer);
  }
  template <class T>
  [[gnu::noinline]] static void AppendGrowing(KvsArray<T*, T*>& slots, T* pointer) {
    slots.Add(pointer);
  }
  void OnAssocRemoved(Assoc* assoc) {
    if (!m_bOrdered || assoc->nPosition < 0) return;
    m_arrKeys.m_pData[assoc->nPosition] = nullptr;
    if (!m_bNoValues) m_arrValues.m_pData[assoc->nPosition] = nullptr;
    ++m_nHoles;
  }
  void OnAssocDestroyed(Assoc* assoc) {
    assoc->nPosition = -1;
  }
  void OnRemoveAll() {
    m_nHoles = 0;
    m_arrKeys.RemoveAll();
    m_arrValues.RemoveAll();
  }

  void CopyFrom(const KvsMapEx& other);

  Assoc** m_pHashTable = nullptr;
  UINT m_nHashTableSize = 11;
  std::int32_t m_nCount = 0;
  Assoc* m_pFreeList = nullptr;
  KtNodeBlock* m_pBlocks = nullptr;
  UINT m_nBlockSize;
  std::int32_t m_nHoles = 0;
  std::uint8_t m_bOrdered;
  KvsMapExGuard* m_pGuard;
  KvsArray<KEY*, KEY*> m_arrKeys;
  KvsArray<VALUE*, VALUE*> m_arrValues;
  std::uint8_t m_bWarned = 0;
  std::uint8_t m_bNoValues;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
std::int32_t KvsMapEx<KEY, ARG_KEY, VALUE, ARG_VALUE>::Compact(bool force) {
  if (!m_bOrdered || m_pGuard->nIterators != 0 || m_nHoles == 0) return 0;
  const std::int32_t holes = m_nHoles;
  const std::int32_t slots = m_arrKeys.GetSize();
  std::int32_t kept = 0;
  if (holes != slots) {
    if (!force && (double(holes) / double(slots) <= 0.5 || slots <= 20)) return 0;
    KEY** keys = m_arrKeys.m_pData;
    VALUE** values = m_arrValues.m_pData;
    for (std::int32_t slot = 0; slot < slots; ++slot) {
      if (!keys[slot]) continue;
      keys[kept] = keys[slot];
      if (!m_bNoValues) values[kept] = values[slot];
      AssocOfKey(keys[kept])->nPosition = kept;
      ++kept;
    }
  }
  m_arrKeys.SetSize(kept);
  if (!m_bNoValues) m_arrValues.SetSize(kept);
  m_nHoles = 0;
  return holes;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
bool KvsMapEx<KEY, ARG_KEY, VALUE, ARG_VALUE>::StartWalk(KvsMapExPosition& position, bool forward) const {
  position.Release();
  if (m_nCount == 0) return false;
  position.Attach(m_pGuard);
  if (m_bOrdered) {
    position.m_nDirection = forward ? 1 : 0;
    position.m_nIndex = forward ? 0 : m_arrKeys.GetSize() - 1;
    return true;
  }
  position.m_nDirection = 1;
  position.m_nIndex = 0;
  position.m_pAssoc = this->FirstInBuckets(0);
  return true;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
bool KvsMapEx<KEY, ARG_KEY, VALUE, ARG_VALUE>::WalkNext(KvsMapExPosition& position, const KEY*& key,
                                                        VALUE*& value) {
  key = nullptr;
  value = nullptr;
  if (position.m_pGuard != m_pGuard) return false;  // empty, or a walk of another map
  if (m_bOrdered) {
    KEY* found = GetKeyAtPosition(position.m_nIndex, position.m_nDirection);
    if (!found) {
      position.Release();
      return false;
    }
    Assoc* assoc = AssocOfKey(found);
    position.m_pAssoc = assoc;
    position.m_nIndex += position.m_nDirection > 0 ? 1 : -1;
    key = &assoc->key;
    if (!m_bNoValues) value = &assoc->value;
    return true;
  }
  auto* assoc = static_cast<Assoc*>(position.m_pAssoc);
  if (!assoc || !m_pHashTable) {
    position.Release();
    return false;
  }
  position.m_pAssoc = assoc->pNext ? assoc->pNext : this->FirstInBuckets(UINT(assoc->nHashValue) + 1);
  key = &assoc->key;
  if (!m_bNoValues) value = &assoc->value;
  return true;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void KvsMapEx<KEY, ARG_KEY, VALUE, ARG_VALUE>::CopyFrom(const KvsMapEx& other) {
  m_nBlockSize = other.m_nBlockSize;
  m_nHashTableSize = other.m_nHashTableSize;
  m_bOrdered = other.m_bOrdered;
  m_bNoValues = other.m_bNoValues;
  m_bWarned = other.m_bWarned;
  auto copyEntry = [this](Assoc* source) {
    Assoc* target = this->Insert(source->key);
    if (!m_bNoValues) target->value = source->value;
  };
  if (other.m_bOrdered) {
    for (std::int32_t slot = 0; slot < other.m_arrKeys.GetSize(); ++slot)
      if (KEY* key = other.m_arrKeys[slot]) copyEntry(AssocOfKey(key));
    return;
  }
  if (!other.m_pHashTable) return;
  for (UINT bucket = 0; bucket < other.m_nHashTableSize; ++bucket)
    for (Assoc* assoc = other.m_pHashTable[bucket]; assoc; assoc = assoc->pNext) copyEntry(assoc);
}

// The hash set over KvsMapEx: the keys alone (11 buckets, node blocks of 10 entries by default; ordered
// like the system's maps).
template <class KEY, class ARG_KEY = const KEY&>
class KvsHashsetEx : public KvsSetOf<KvsMapEx<KEY, ARG_KEY, std::uint8_t, std::uint8_t>, KEY, ARG_KEY> {
  using Map = KvsMapEx<KEY, ARG_KEY, std::uint8_t, std::uint8_t>;

 public:
  explicit KvsHashsetEx(std::uint64_t blockSize = 10, bool ordered = true)
      : KvsSetOf<Map, KEY, ARG_KEY>(blockSize, ordered, true) {}
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
struct KvsIsRawMovable<KvsMapEx<KEY, ARG_KEY, VALUE, ARG_VALUE>> : std::true_type {};
template <class KEY, class ARG_KEY>
struct KvsIsRawMovable<KvsHashsetEx<KEY, ARG_KEY>> : std::true_type {};
static_assert(sizeof(KvsMapEx<std::int32_t, std::int32_t, std::int32_t>) == 112);
