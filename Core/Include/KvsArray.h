// The growable array of the core and the element functions it builds, copies and destroys with.
//
// Implementation notes: the storage is one block of KT's allocator, so an array filled in one module can
// be resized or freed in another; its layout (data pointer, then 32-bit size, capacity and grow step) is
// what the platform libraries see. Blocks are grown with the allocator's Realloc and elements are moved
// as raw bytes, so only element types that survive a raw move are allowed (KvsIsRawMovable).
//
// The diagnostics switches (g_KvsMemSwitches of KvsMem.h) are those of the module whose copy of the
// code runs: JumpArrOnAdd and JumpArrOnRemove move the live elements to a fresh block before a
// growth or after a RemoveLast, so a stale pointer into the old block shows at once; DefecateMem fills
// raw and dead storage with 0xFC.
//
// Add's common case (room in the block, a value from elsewhere) is inline and reads and writes each
// field once. For plain elements its other cases go to one out-of-line static helper that takes and
// answers values, so the array's address does not escape an append loop and the loop carries no growth
// code of its own.
#pragma once

#include <KT/KT.h>
#include <KvsDebug.h>
#include <KvsMem.h>
#include <KvsPlatform.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

// ---- Element types ---------------------------------------------------------------------------------
// True for the element types whose objects may be moved to another address as raw bytes: trivially
// copyable types, and types specialised here or by their owners (a class that holds one pointer and
// refers to nothing inside itself, such as the KT strings).
template <class T>
struct KvsIsRawMovable : std::is_trivially_copyable<T> {};
template <class Char>
struct KvsIsRawMovable<KvsStringT<Char>> : std::true_type {};

// ---- Element functions -----------------------------------------------------------------------------
// Each takes the first element and a 64-bit count and does nothing for a count of 0 or less. KT's
// compiled overloads (KT/KtElements.h) and those of other libraries take precedence where they exist.

// Zero-fills the elements' bytes, then default-constructs each in increasing order (plain types get
// the zero fill only).
template <class TYPE>
void KvsConstructElements(TYPE* elements, std::int64_t count) {
  if (count <= 0) return;
  if (count == 1)  // a fixed-size fill, which the compiler turns into plain stores
    std::memset(static_cast<void*>(elements), 0, sizeof(TYPE));
  else
    std::memset(static_cast<void*>(elements), 0, sizeof(TYPE) * static_cast<std::size_t>(count));
  if constexpr (!std::is_trivially_default_constructible_v<TYPE>)
    for (std::int64_t i = 0; i < count; ++i) ::new (static_cast<void*>(elements + i)) TYPE;
}

// Assigns source[i] to target[i] for i from 0 upward.
template <class TYPE>
void KvsCopyElements(TYPE* target, const TYPE* source, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) target[i] = source[i];
}

// Destroys each element in increasing order; a destructor that throws ends the destruction there and
// the exception is dropped. Then, with DefecateMem on, fills the elements' bytes with 0xFC.
template <class TYPE>
void KvsDestructElements(TYPE* elements, std::int64_t count) {
  if (count <= 0) return;
  if constexpr (!std::is_trivially_destructible_v<TYPE>) {
    try {
      for (std::int64_t i = 0; i < count; ++i) elements[i].~TYPE();
    } catch (...) {
    }
  }
  if (g_KvsMemSwitches.DefecateMem)
    std::memset(static_cast<void*>(elements), 0xFC, sizeof(TYPE) * static_cast<std::size_t>(count));
}

// Exchanges two elements through a temporary; nothing when both are the same element.
template <class TYPE>
void KvsSwapElements(TYPE* a, TYPE* b) {
  if (a == b) return;
  TYPE temporary(*a);
  *a = *b;
  *b = temporary;
}

// ---- Element comparison ------------------------------------------------------------------------------
// The element type's equality and ordering as the array uses them. The KT strings convert to their text
// pointer, so their own comparison is named here: equal when they share the buffer, or have the same
// length and compare equal case-sensitively; ordered by the case-sensitive comparison.
namespace KvsArrayCompare {
template <class T>
bool Equal(const T& a, const T& b) {
  return a == b;
}
template <class Char>
bool Equal(const KvsStringT<Char>& a, const KvsStringT<Char>& b) {
  if (a.GetString() == b.GetString()) return true;
  return a.GetLength() == b.GetLength() && a.Compare(b.GetString()) == 0;
}
template <class T>
bool Less(const T& a, const T& b) {
  return a < b;
}
template <class Char>
bool Less(const KvsStringT<Char>& a, const KvsStringT<Char>& b) {
  return a.Compare(b.GetString()) < 0;
}
}  // namespace KvsArrayCompare

// ---- The array -------------------------------------------------------------------------------------------
// The address the bounds-testing accessors answer for an index outside the array; never dereference it.
inline constexpr std::uintptr_t KVS_ARRAY_OUT_OF_RANGE = 0xFDFD2006;

// The source name and lines the array passes to the allocator and to its traces.
inline constexpr const char* KVS_ARRAY_SOURCE_FILE = "Core\\Include\\kvstempl.h";
inline constexpr int KVS_ARRAY_LINE_FREE = 1134;
inline constexpr int KVS_ARRAY_LINE_JUMP_ALLOC = 1240;
inline constexpr int KVS_ARRAY_LINE_JUMP_FREE = 1248;
inline constexpr int KVS_ARRAY_LINE_ALLOC = 1286;
inline constexpr int KVS_ARRAY_LINE_REALLOC = 1335;
inline constexpr int KVS_ARRAY_LINE_FREE_EXTRA = 1365;
inline constexpr int KVS_ARRAY_LINE_SET_AT_GROW = 1385;
inline constexpr int KVS_ARRAY_LINE_SELF_INSERT = 1530;
inline constexpr int KVS_ARRAY_LINE_SELF_APPEND = 1572;

// Traces "E_CHECK_OUT_OF_MEMORY" with the line that follows the failed call's and throws E_OUTOFMEMORY.
[[noreturn]] inline void KvsArrayOutOfMemory(int failedCallLine) {
  TraceToDebugMonitor("E_CHECK_OUT_OF_MEMORY", KVS_CATEGORY_TRACE, KVS_COLOUR_ERROR, KVS_ARRAY_SOURCE_FILE,
                      failedCallLine + 1);
  throw static_cast<KvsThrowCode>(E_OUTOFMEMORY);
}

// Growable array of TYPE; ARG_TYPE is how an element is passed (usually a constant reference).
// Indices and counts are 64-bit; a value outside [0, 2^32) makes an operation do nothing. A failed
// allocation throws E_OUTOFMEMORY as KvsThrowCode and leaves the array as it was.
template <class TYPE, class ARG_TYPE = const TYPE&>
class KvsArray {
  static_assert(KvsIsRawMovable<TYPE>::value,
                "KvsArray moves its elements as raw bytes; specialise KvsIsRawMovable only for types that "
                "survive that");

 public:
  KvsArray() = default;
  KvsArray(const KvsArray& other) { Copy(other); }
  KvsArray& operator=(const KvsArray& other) {
    Copy(other);
    return *this;
  }
  ~KvsArray() {
    KvsDestructElements(m_pData, m_nSize);
    GetKtAllocator()->Free(m_pData, KVS_ARRAY_SOURCE_FILE, KVS_ARRAY_LINE_FREE, 0);
    m_pData = nullptr;
    m_nSize = m_nMaxSize = m_nGrowBy = 0;
  }

  // Exchanges the contents with another array; allocates nothing and cannot fail.
  void Swap(KvsArray& other) noexcept {
    std::swap(m_pData, other.m_pData);
    std::swap(m_nSize, other.m_nSize);
    std::swap(m_nMaxSize, other.m_nMaxSize);
    std::swap(m_nGrowBy, other.m_nGrowBy);
  }

  int GetSize() const { return m_nSize; }
  TYPE* GetData() { return m_pData; }
  const TYPE* GetData() const { return m_pData; }

  // The address of element index, or the KVS_ARRAY_OUT_OF_RANGE marker outside [0, size).
  TYPE* ElementAt(std::int64_t index) {
    if (index < 0 || index >= m_nSize) return reinterpret_cast<TYPE*>(KVS_ARRAY_OUT_OF_RANGE);
    return m_pData + index;
  }
  const TYPE* GetAt(std::int64_t index) const { return const_cast<KvsArray*>(this)->ElementAt(index); }
  // Without a bounds test.
  const TYPE& operator[](std::int64_t index) const { return m_pData[index]; }
  // Through ElementAt: an index outside the array refers to the marker.
  TYPE& operator[](std::int64_t index) { return *ElementAt(index); }

  // Sets the number of live elements, building or destroying elements at the end; a growBy other than
  // -1 replaces the grow step (0: automatic, half the size but at least 10 and at most 1 MiB of
  // elements). Size 0 keeps the block.
  [[gnu::always_inline]] void SetSize(std::int64_t newSize, std::int64_t growBy = -1) {
    // Growth within the block, the common case of Add, needs none of the other rules.
    if (growBy == -1 && newSize > m_nSize && newSize <= m_nMaxSize) {
      KvsConstructElements(m_pData + m_nSize, newSize - m_nSize);
      m_nSize = static_cast<std::int32_t>(newSize);
      return;
    }
    Resize(newSize, growBy);
  }
  // Shrinks the block to the live elements (no block for none).
  void FreeExtra();
  // Destroys every element and gives the block back.
  void RemoveAll() {
    SetSize(0, -1);
    FreeExtra();
  }

  // Stores value at index, growing the array to index + 1 elements when needed. A value that lies in
  // the live elements is copied before the array grows (traced as a self-insert).
  [[gnu::always_inline]] inline void SetAtGrow(std::int64_t index, ARG_TYPE value);
  // Appends a copy of value; answers its index.
  int Add(ARG_TYPE value) {
    // The fields are read once and written once: a store into the block may alias them for all the
    // compiler knows, and would otherwise make it read them again.
    TYPE* const data = m_pData;
    const std::int32_t index = m_nSize;
    const TYPE* const source = std::addressof(value);
    if (index < m_nMaxSize && !InLiveElements(source, data, index)) [[likely]] {
      if constexpr (kPlainElement) {
        data[index] = *source;  // the zero fill of the element functions would be overwritten whole
      } else {
        KvsConstructElements(data + index, 1);
        data[index] = value;
      }
      m_nSize = index + 1;
      return index;
    }
    if constexpr (kPlainElement) {
      const Block block = AddToFullOrFromSelf(data, index, m_nMaxSize, m_nGrowBy, source);
      m_pData = block.data;
      m_nMaxSize = block.capacity;
      if (block.failedLine != 0) [[unlikely]]
        KvsArrayOutOfMemory(block.failedLine);
      m_nSize = index + 1;
    } else {
      SetAtGrow(index, value);
    }
    return index;
  }
  // Appends value unless it is one of the elements or equal to one (see Find); true when appended.
  template <class Compare = std::nullptr_t>
  bool AddUnique(ARG_TYPE value, Compare compare = nullptr) {
    if (m_pData && InLiveElements(std::addressof(value))) return false;
    if (Contains(value, compare)) return false;
    Add(value);
    return true;
  }

  // Linear search from start: stores the first matching index and answers true, or stores -1 and
  // answers false. Elements match by the element type's equality, or when compare(element, value) is
  // true (a null compare uses the equality). A start outside [0, 2^32) answers false and stores nothing.
  template <class Compare = std::nullptr_t>
  bool Find(ARG_TYPE value, int& index, std::int64_t start = 0, Compare compare = nullptr) const;
  template <class Compare = std::nullptr_t>
  bool Contains(ARG_TYPE value, Compare compare = nullptr) const {
    int index = -1;
    return Find(value, index, 0, compare);
  }

  // Inserts count elements copied from source before index (index <= size). A source inside the live
  // elements is copied first when the block must grow or the source reaches past the insertion point
  // (traced as a self-append); a source that runs past the live elements inserts nothing.
  void InsertAt(std::int64_t index, std::int64_t count, const TYPE* source);
  // Inserts count elements of source from index first before index; inserting from this array goes
  // through a copy (traced as a self-insert).
  void InsertAt(std::int64_t index, const KvsArray* source, std::int64_t first, std::int64_t count);
  void Append(std::int64_t count, const TYPE* source) { InsertAt(m_nSize, count, source); }
  // Appends every element of source.
  void Append(const KvsArray& source) { InsertAt(m_nSize, &source, 0, source.m_nSize); }
  // Replaces the contents, and the grow step, by those of source.
  void Copy(const KvsArray& source);

  // Destroys the last element, if any.
  void RemoveLast();
  // Removes count elements from index, closing the gap; nothing unless all of them exist.
  void RemoveAt(std::int64_t index, std::int64_t count = 1);
  // Removes the first element equal to value; true when one was removed.
  bool Remove(ARG_TYPE value) {
    int index = -1;
    if (!Find(value, index)) return false;
    RemoveAt(index);
    return true;
  }

  // Sorts elements start..start+count-1 in place by the element type's ordering (count 0: to the end).
  // Nothing for an empty array, a start at or past the size, a range running past the end or a single
  // element.
  void Sort(std::int64_t start = 0, std::int64_t count = 0, bool ascending = true);

  // The layout the platform libraries see.
  TYPE* m_pData = nullptr;
  std::int32_t m_nSize = 0;
  std::int32_t m_nMaxSize = 0;
  std::int32_t m_nGrowBy = 0;

 private:
  static constexpr std::int64_t kLimit = std::int64_t(1) << 32;
  static constexpr bool InRange(std::int64_t value) { return value >= 0 && value < kLimit; }
  static constexpr std::int64_t kMaxAutoStep = std::int64_t(1024 * 1024) / std::int64_t(sizeof(TYPE));
  // Elements that are built by the zero fill alone and copied as bytes.
  static constexpr bool kPlainElement =
      std::is_trivially_copyable_v<TYPE> && std::is_trivially_default_constructible_v<TYPE>;

  static std::size_t Bytes(std::int64_t count) { return sizeof(TYPE) * static_cast<std::size_t>(count); }
  static void FillDead(TYPE* elements, std::int64_t count) {
    if (g_KvsMemSwitches.DefecateMem && count > 0)
      std::memset(static_cast<void*>(elements), 0xFC, Bytes(count));
  }
  // Whether address lies in the live elements (compared as addresses, whatever it points into). One
  // unsigned comparison: an address below the block wraps round to a large offset.
  bool InLiveElements(const void* address) const { return InLiveElements(address, m_pData, m_nSize); }
  static bool InLiveElements(const void* address, const TYPE* data, std::int32_t size) {
    const auto offset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(data);
    return offset < Bytes(size);
  }
  // The capacity a full block grows to for newSize elements: the old capacity plus the step (growBy,
  // or when that is 0 half the size, at least 10 and at most 1 MiB of elements), or newSize when that
  // is more.
  static std::int64_t GrownCapacity(std::int32_t size, std::int32_t capacity, std::int32_t growBy,
                                    std::int64_t newSize) {
    std::int64_t step = growBy;
    if (step == 0) {
      step = size / 2;
      if (step < 10) step = 10;
      if (step > kMaxAutoStep) step = kMaxAutoStep;
    }
    const std::int64_t grown = capacity + step;
    return newSize >= grown ? newSize : grown;
  }
  // A block, its capacity, and the allocator line of a failed growth (0 when none), in two registers.
  struct Block {
    TYPE* data;
    std::int32_t capacity;
    std::int32_t failedLine;
  };
  // SetAtGrow(size, *value) on the fields' values, for plain elements: traces a value from the live
  // elements as a self-insert, grows a full block as SetSize does (relocation first under
  // JumpArrOnAdd), and stores the value, read before anything moves, at index size. A first block or a
  // relocation that fails throws with nothing changed; a failed growth answers the block the elements
  // are in (relocated or not) with its line, for the caller to store before it throws.
  [[gnu::noinline]] static Block AddToFullOrFromSelf(TYPE* data, std::int32_t size, std::int32_t capacity,
                                                     std::int32_t growBy, const TYPE* value);
  // SetSize for every case but growth within the block.
  [[gnu::always_inline]] inline void Resize(std::int64_t newSize, std::int64_t growBy);
  // The block work, on values only: the array's own address never leaves its inline code, so the
  // compiler may keep its fields in registers while an Add loop runs.
  // A fresh block of capacity elements (accounted with line), filled with 0xFC under DefecateMem.
  static TYPE* NewBlock(std::int64_t capacity, int line);
  // data reallocated to capacity elements; the slots from size on are filled under DefecateMem.
  static TYPE* GrownBlock(TYPE* data, std::int32_t size, std::int64_t capacity);
  // The size live elements of data moved to a fresh block of capacity elements (data itself when there
  // is nothing to move); the old block is freed.
  static TYPE* RelocatedBlock(TYPE* data, std::int32_t size, std::int32_t capacity);
  // Grows by count elements and opens a gap of count fresh elements at index (index <= size).
  void OpenGap(std::int64_t index, std::int64_t count);
  // Moves the live elements to a fresh block of the same capacity.
  void Relocate() { m_pData = RelocatedBlock(m_pData, m_nSize, m_nMaxSize); }
  void QuickSort(std::int64_t low, std::int64_t high, bool ascending);
};

// Arrays hold one pointer to their block and nothing that points into themselves.
template <class TYPE, class ARG_TYPE>
struct KvsIsRawMovable<KvsArray<TYPE, ARG_TYPE>> : std::true_type {};

static_assert(sizeof(KvsArray<int>) == 24 && offsetof(KvsArray<int>, m_pData) == 0);
static_assert(offsetof(KvsArray<int>, m_nSize) == 8 && offsetof(KvsArray<int>, m_nMaxSize) == 12);
static_assert(offsetof(KvsArray<int>, m_nGrowBy) == 16);

// ---- Sorting records by a real member --------------------------------------------------------------------
// Sorts records low..high in place by the 8-byte real at byte offset `offset` of each record, ascending or
// descending; memberSize must be 8, anything else sorts nothing. With skipEqual, two records whose keys
// are equal are not exchanged.
template <class RECORD>
void KvsSortByMember(RECORD* data, std::int64_t low, std::int64_t high, bool ascending, std::size_t offset,
                     std::size_t memberSize, bool skipEqual) {
  if (!data || memberSize != sizeof(double) || offset + sizeof(double) > sizeof(RECORD)) return;
  const auto key = [&](std::int64_t i) {
    double value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(data + i) + offset, sizeof value);
    return value;
  };
  while (low < high) {
    const double pivot = key((low + high) / 2);
    std::int64_t i = low;
    std::int64_t j = high;
    while (i <= j) {
      if (ascending) {
        while (key(i) < pivot) ++i;
        while (key(j) > pivot) --j;
      } else {
        while (key(i) > pivot) ++i;
        while (key(j) < pivot) --j;
      }
      if (i > j) break;
      if (!(skipEqual && key(i) == key(j))) KvsSwapElements(data + i, data + j);
      ++i;
      --j;
    }
    if (low < j) KvsSortByMember(data, low, j, ascending, offset, memberSize, skipEqual);
    low = i;
  }
}

// ---- KvsArray members ------------------------------------------------------------------------------------

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::Resize(std::int64_t newSize, std::int64_t growBy) {
  if (!InRange(newSize) || growBy >= kLimit) return;
  if (growBy != -1) m_nGrowBy = static_cast<std::int32_t>(growBy);
  if (g_KvsMemSwitches.JumpArrOnAdd && newSize > m_nMaxSize) Relocate();

  if (newSize == 0) {
    KvsDestructElements(m_pData, m_nSize);
    m_nSize = 0;
    return;
  }
  if (!m_pData) {
    const std::int64_t capacity = newSize > m_nGrowBy ? newSize : m_nGrowBy;
    m_pData = NewBlock(capacity, KVS_ARRAY_LINE_ALLOC);
    KvsConstructElements(m_pData, newSize);
    m_nSize = static_cast<std::int32_t>(newSize);
    m_nMaxSize = static_cast<std::int32_t>(capacity);
    return;
  }
  if (newSize <= m_nMaxSize) {
    if (newSize > m_nSize)
      KvsConstructElements(m_pData + m_nSize, newSize - m_nSize);
    else
      KvsDestructElements(m_pData + newSize, m_nSize - newSize);
    m_nSize = static_cast<std::int32_t>(newSize);
    return;
  }

  const std::int64_t capacity = GrownCapacity(m_nSize, m_nMaxSize, m_nGrowBy, newSize);
  if (capacity < m_nMaxSize) return;
  m_pData = GrownBlock(m_pData, m_nSize, capacity);
  KvsConstructElements(m_pData + m_nSize, newSize - m_nSize);
  m_nSize = static_cast<std::int32_t>(newSize);
  m_nMaxSize = static_cast<std::int32_t>(capacity);
}

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::FreeExtra() {
  if (m_nSize == m_nMaxSize) return;
  auto* block = static_cast<TYPE*>(
      GetKtAllocator()->Realloc(m_pData, Bytes(m_nSize), KVS_ARRAY_SOURCE_FILE, KVS_ARRAY_LINE_FREE_EXTRA));
  if (!block && m_nSize != 0) KvsArrayOutOfMemory(KVS_ARRAY_LINE_FREE_EXTRA);
  m_pData = block;
  m_nMaxSize = m_nSize;
}

template <class TYPE, class ARG_TYPE>
typename KvsArray<TYPE, ARG_TYPE>::Block KvsArray<TYPE, ARG_TYPE>::AddToFullOrFromSelf(
    TYPE* data, std::int32_t size, std::int32_t capacity, std::int32_t growBy, const TYPE* value) {
  const TYPE copy = *value;
  if (data && size > 0 && InLiveElements(value, data, size))
    TraceToDebugMonitor("KvsArray::SetAtGrow --- Self-insert, can cause problems !", KVS_CATEGORY_TRACE,
                        KVS_COLOUR_WARNING, KVS_ARRAY_SOURCE_FILE, KVS_ARRAY_LINE_SET_AT_GROW);
  if (size >= capacity) {
    if (g_KvsMemSwitches.JumpArrOnAdd) data = RelocatedBlock(data, size, capacity);
    std::int64_t grown;
    if (!data) {
      grown = growBy > 1 ? growBy : 1;
      data = NewBlock(grown, KVS_ARRAY_LINE_ALLOC);
    } else {
      grown = GrownCapacity(size, capacity, growBy, std::int64_t(size) + 1);
      auto* block = static_cast<TYPE*>(
          GetKtAllocator()->Realloc(data, Bytes(grown), KVS_ARRAY_SOURCE_FILE, KVS_ARRAY_LINE_REALLOC));
      if (!block) return {data, capacity, KVS_ARRAY_LINE_REALLOC};
      data = block;
      FillDead(data + size, grown - size);
    }
    capacity = static_cast<std::int32_t>(grown);
  }
  KvsConstructElements(data + size, 1);
  data[size] = copy;
  return {data, capacity, 0};
}

template <class TYPE, class ARG_TYPE>
TYPE* KvsArray<TYPE, ARG_TYPE>::NewBlock(std::int64_t capacity, int line) {
  auto* block = static_cast<TYPE*>(GetKtAllocator()->Alloc(Bytes(capacity), KVS_ARRAY_SOURCE_FILE, line, 0));
  if (!block) KvsArrayOutOfMemory(line);
  FillDead(block, capacity);
  return block;
}

template <class TYPE, class ARG_TYPE>
TYPE* KvsArray<TYPE, ARG_TYPE>::GrownBlock(TYPE* data, std::int32_t size, std::int64_t capacity) {
  auto* block = static_cast<TYPE*>(
      GetKtAllocator()->Realloc(data, Bytes(capacity), KVS_ARRAY_SOURCE_FILE, KVS_ARRAY_LINE_REALLOC));
  if (!block) KvsArrayOutOfMemory(KVS_ARRAY_LINE_REALLOC);
  FillDead(block + size, capacity - size);
  return block;
}

template <class TYPE, class ARG_TYPE>
TYPE* KvsArray<TYPE, ARG_TYPE>::RelocatedBlock(TYPE* data, std::int32_t size, std::int32_t capacity) {
  if (capacity < size || size == 0) return data;
  TYPE* block = NewBlock(capacity, KVS_ARRAY_LINE_JUMP_ALLOC);
  KvsConstructElements(block, size);
  KvsCopyElements(block, data, size);
  KvsDestructElements(data, size);
  GetKtAllocator()->Free(data, KVS_ARRAY_SOURCE_FILE, KVS_ARRAY_LINE_JUMP_FREE, 0);
  return block;
}

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::SetAtGrow(std::int64_t index, ARG_TYPE value) {
  if (!InRange(index)) return;
  if (m_pData && m_nSize > 0 && index >= m_nSize && InLiveElements(std::addressof(value))) {
    TraceToDebugMonitor("KvsArray::SetAtGrow --- Self-insert, can cause problems !", KVS_CATEGORY_TRACE,
                        KVS_COLOUR_WARNING, KVS_ARRAY_SOURCE_FILE, KVS_ARRAY_LINE_SET_AT_GROW);
    const TYPE copy(value);
    SetSize(index + 1, -1);
    if (index < m_nSize) m_pData[index] = copy;
    return;
  }
  // An index of 2^32 - 1 asks for 2^32 elements, which SetSize refuses: nothing is stored then.
  if (index >= m_nSize) SetSize(index + 1, -1);
  if (index < m_nSize) m_pData[index] = value;
}

template <class TYPE, class ARG_TYPE>
template <class Compare>
bool KvsArray<TYPE, ARG_TYPE>::Find(ARG_TYPE value, int& index, std::int64_t start, Compare compare) const {
  if (!InRange(start)) return false;
  const TYPE& wanted = value;
  for (std::int64_t i = start; i < m_nSize; ++i) {
    bool match;
    if constexpr (std::is_null_pointer_v<Compare>)
      match = KvsArrayCompare::Equal(m_pData[i], wanted);
    else if constexpr (std::is_pointer_v<Compare>)
      match = compare ? bool(compare(m_pData[i], value)) : KvsArrayCompare::Equal(m_pData[i], wanted);
    else
      match = bool(compare(m_pData[i], value));
    if (match) {
      index = static_cast<int>(i);
      return true;
    }
  }
  index = -1;
  return false;
}

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::OpenGap(std::int64_t index, std::int64_t count) {
  const std::int64_t oldSize = m_nSize;
  SetSize(oldSize + count, -1);
  KvsDestructElements(m_pData + oldSize, count);
  std::memmove(static_cast<void*>(m_pData + index + count), static_cast<const void*>(m_pData + index),
               Bytes(oldSize - index));
  KvsConstructElements(m_pData + index, count);
}

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::InsertAt(std::int64_t index, std::int64_t count, const TYPE* source) {
  // A count that would take the size to 2^32 or more is refused like one outside the range: SetSize
  // would refuse the new size, and the copy would run past the block.
  if (!InRange(index) || index > m_nSize || count < 1 || count >= kLimit || !InRange(m_nSize + count) || !source)
    return;
  const auto from = reinterpret_cast<std::uintptr_t>(source);
  const auto begin = reinterpret_cast<std::uintptr_t>(m_pData);
  const std::uintptr_t live = begin + Bytes(m_nSize);
  if (m_pData && from < live && from + Bytes(count) > begin) {
    const auto sourceIndex = static_cast<std::int64_t>(from - begin) / std::int64_t(sizeof(TYPE));
    if (sourceIndex + count > m_nSize) return;
    if (m_nSize + count > m_nMaxSize || from + Bytes(count) > begin + Bytes(index)) {
      TraceToDebugMonitor("KvsArray::InsertAt --- Self-append, can cause problems !", KVS_CATEGORY_TRACE,
                          KVS_COLOUR_WARNING, KVS_ARRAY_SOURCE_FILE, KVS_ARRAY_LINE_SELF_APPEND);
      KvsArray copy;
      copy.SetSize(count, -1);
      KvsCopyElements(copy.m_pData, source, count);
      InsertAt(index, count, copy.m_pData);
      return;
    }
  }
  if (index < m_nSize)
    OpenGap(index, count);
  else
    SetSize(index + count, -1);
  for (std::int64_t k = 0; k < count; ++k) m_pData[index + k] = source[k];
}

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::InsertAt(std::int64_t index, const KvsArray* source, std::int64_t first,
                                        std::int64_t count) {
  if (!InRange(index) || index > m_nSize || first < 0 || count < 1 || count >= kLimit || !source) return;
  if (first + count > source->m_nSize) return;
  if (source == this && m_pData) {
    TraceToDebugMonitor("KvsArray::InsertAt --- Self-insert, can cause problems !", KVS_CATEGORY_TRACE,
                        KVS_COLOUR_WARNING, KVS_ARRAY_SOURCE_FILE, KVS_ARRAY_LINE_SELF_INSERT);
    KvsArray copy;
    copy.SetSize(count, -1);
    KvsCopyElements(copy.m_pData, m_pData + first, count);
    InsertAt(index, &copy, 0, count);
    return;
  }
  OpenGap(index, count);
  for (std::int64_t k = count - 1; k >= 0; --k) m_pData[index + k] = source->m_pData[first + k];
}

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::Copy(const KvsArray& source) {
  if (&source == this) return;
  SetSize(source.m_nSize, -1);
  m_nGrowBy = source.m_nGrowBy;
  KvsCopyElements(m_pData, source.m_pData, source.m_nSize);
}

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::RemoveLast() {
  if (m_nSize <= 0) return;
  KvsDestructElements(m_pData + m_nSize - 1, 1);
  --m_nSize;
  if (g_KvsMemSwitches.JumpArrOnRemove) Relocate();
}

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::RemoveAt(std::int64_t index, std::int64_t count) {
  if (index < 0 || count < 1 || index >= m_nSize || count > m_nSize - index) return;
  const std::int64_t tail = m_nSize - index - count;
  KvsDestructElements(m_pData + index, count);
  std::memmove(static_cast<void*>(m_pData + index), static_cast<const void*>(m_pData + index + count),
               Bytes(tail));
  m_nSize = static_cast<std::int32_t>(m_nSize - count);
  FillDead(m_pData + m_nSize, count);
  if (g_KvsMemSwitches.JumpArrOnRemove) Relocate();
}

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::Sort(std::int64_t start, std::int64_t count, bool ascending) {
  if (m_nSize == 0 || !InRange(start) || !InRange(count) || start >= m_nSize || count > m_nSize - start)
    return;
  if (count == 0) count = m_nSize - start;
  if (count <= 1) return;
  QuickSort(start, start + count - 1, ascending);
}

template <class TYPE, class ARG_TYPE>
void KvsArray<TYPE, ARG_TYPE>::QuickSort(std::int64_t low, std::int64_t high, bool ascending) {
  const TYPE pivot(m_pData[(low + high) / 2]);
  std::int64_t i = low;
  std::int64_t j = high;
  while (i <= j) {
    if (ascending) {
      while (KvsArrayCompare::Less(m_pData[i], pivot)) ++i;
      while (KvsArrayCompare::Less(pivot, m_pData[j])) --j;
    } else {
      while (KvsArrayCompare::Less(pivot, m_pData[i])) ++i;
      while (KvsArrayCompare::Less(m_pData[j], pivot)) --j;
    }
    if (i > j) break;
    KvsSwapElements(m_pData + i, m_pData + j);
    ++i;
    --j;
  }
  if (low < j) QuickSort(low, j, ascending);
  if (i < high) QuickSort(i, high, ascending);
}
