// The framework's hash map, CMap, over the framework's hash and compare helpers.
//
// Implementation notes: a table of buckets (17 unless InitHashTable chose another size), allocated at
// the first insertion; each bucket is a singly linked chain, newest first. Entries live in blocks of
// nBlockSize entries, taken from one free list and never returned to the heap until RemoveAll or the
// destructor; a removed entry's key and value are destroyed at once. The table never grows: chains
// only get longer. The walk order (GetStartPosition/GetNextAssoc) is bucket order, then chain order;
// nothing should rely on it.
#pragma once

#include <MFC/Afx.h>
#include <Windows/Types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

struct __POSITION {};
using POSITION = __POSITION*;
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(std::intptr_t(-1)))

// The hash of a key argument: integers and pointers by value (pointers without their low 4 bits);
// texts by their characters.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  if constexpr (std::is_pointer_v<ARG_KEY>)
    return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(key) >> 4);
  else
    return static_cast<UINT>(static_cast<std::uint64_t>(key) ^ (static_cast<std::uint64_t>(key) >> 32));
}
template <>
inline UINT HashKey<const WCHAR*>(const WCHAR* key) {
  UINT hash = 0;
  if (key)
    while (*key) hash = (hash << 5) + hash + static_cast<UINT>(*key++);
  return hash;
}
template <>
inline UINT HashKey<const CString&>(const CString& key) {
  return HashKey<const WCHAR*>(key.GetString());
}

// Whether a stored key equals a key argument: operator== (for CString against a text: case-sensitive).
template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* element1, const ARG_TYPE* element2) {
  return *element1 == *element2 ? TRUE : FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
 public:
  struct CAssoc {
    CAssoc* pNext;
    UINT nHashValue;
    KEY key;
    VALUE value;
  };

  explicit CMap(INT_PTR nBlockSize = 10) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;
  ~CMap() { RemoveAll(); }

  INT_PTR GetCount() const { return m_nCount; }
  INT_PTR GetSize() const { return m_nCount; }
  BOOL IsEmpty() const { return m_nCount == 0 ? TRUE : FALSE; }
  UINT GetHashTableSize() const { return m_nHashTableSize; }

  // Copies the value of the key into value; FALSE (value untouched) when the key is absent.
  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    UINT bucket = 0, hash = 0;
    const CAssoc* assoc = GetAssocAt(key, bucket, hash);
    if (!assoc) return FALSE;
    value = assoc->value;
    return TRUE;
  }
  // The value of the key, added value-initialised when absent.
  VALUE& operator[](ARG_KEY key) {
    UINT bucket = 0, hash = 0;
    if (CAssoc* assoc = GetAssocAt(key, bucket, hash)) return assoc->value;
    if (m_buckets.empty()) InitHashTable(m_nHashTableSize);
    CAssoc* assoc = NewAssoc(key);
    assoc->nHashValue = hash;
    assoc->pNext = m_buckets[bucket];
    m_buckets[bucket] = assoc;
    return assoc->value;
  }
  void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
  // FALSE when the key is absent.
  BOOL RemoveKey(ARG_KEY key) {
    if (m_buckets.empty()) return FALSE;
    UINT hash = HashKey<ARG_KEY>(key);
    CAssoc** link = &m_buckets[hash % m_nHashTableSize];
    for (; *link; link = &(*link)->pNext) {
      if ((*link)->nHashValue != hash || !CompareElements(&(*link)->key, &key)) continue;
      CAssoc* found = *link;
      *link = found->pNext;
      FreeAssoc(found);
      return TRUE;
    }
    return FALSE;
  }
  // Destroys every entry and frees the table and the blocks; the hash table size stays.
  void RemoveAll() {
    for (CAssoc* chain : m_buckets)
      for (CAssoc* assoc = chain; assoc;) {
        CAssoc* next = assoc->pNext;
        std::destroy_at(&assoc->key);
        std::destroy_at(&assoc->value);
        assoc = next;
      }
    m_buckets.clear();
    m_buckets.shrink_to_fit();
    for (void* block : m_blocks) ::operator delete(block);
    m_blocks.clear();
    m_pFreeList = nullptr;
    m_nCount = 0;
  }
  // Sets the number of buckets; only an empty map changes (a non-empty one keeps its table).
  void InitHashTable(UINT hashSize, BOOL allocNow = TRUE) {
    if (m_nCount != 0 || hashSize == 0) return;
    m_nHashTableSize = hashSize;
    m_buckets.clear();
    if (allocNow) m_buckets.assign(hashSize, nullptr);
  }

  // The walk: BEFORE_START_POSITION when there are entries, else null; GetNextAssoc gives the entry
  // and moves on (null after the last one).
  POSITION GetStartPosition() const { return m_nCount ? BEFORE_START_POSITION : nullptr; }
  void GetNextAssoc(POSITION& position, KEY& key, VALUE& value) const {
    const CAssoc* assoc =
        position == BEFORE_START_POSITION ? FirstFrom(0) : reinterpret_cast<const CAssoc*>(position);
    if (!assoc) {
      position = nullptr;
      return;
    }
    key = assoc->key;
    value = assoc->value;
    const CAssoc* next = assoc->pNext ? assoc->pNext : FirstFrom(assoc->nHashValue % m_nHashTableSize + 1);
    position = reinterpret_cast<POSITION>(const_cast<CAssoc*>(next));
  }

 private:
  const CAssoc* FirstFrom(UINT bucket) const {
    for (; bucket < m_buckets.size(); ++bucket)
      if (m_buckets[bucket]) return m_buckets[bucket];
    return nullptr;
  }
  CAssoc* GetAssocAt(ARG_KEY key, UINT& bucket, UINT& hash) const {
    hash = HashKey<ARG_KEY>(key);
    bucket = hash % m_nHashTableSize;
    if (m_buckets.empty()) return nullptr;
    for (CAssoc* assoc = m_buckets[bucket]; assoc; assoc = assoc->pNext)
      if (assoc->nHashValue == hash && CompareElements(&assoc->key, &key)) return assoc;
    return nullptr;
  }
  // An entry from the free list (a new block of m_nBlockSize entries when it is empty), with the key
  // constructed from the argument and a value-initialised value.
  CAssoc* NewAssoc(ARG_KEY key) {
    if (!m_pFreeList) {
      auto* block =
          static_cast<CAssoc*>(::operator new(sizeof(CAssoc) * static_cast<std::size_t>(m_nBlockSize)));
      m_blocks.push_back(block);
      for (INT_PTR i = m_nBlockSize - 1; i >= 0; --i) {
        block[i].pNext = m_pFreeList;
        m_pFreeList = &block[i];
      }
    }
    CAssoc* assoc = m_pFreeList;
    m_pFreeList = assoc->pNext;
    ::new (static_cast<void*>(&assoc->key)) KEY(key);
    ::new (static_cast<void*>(&assoc->value)) VALUE();
    ++m_nCount;
    return assoc;
  }
  void FreeAssoc(CAssoc* assoc) {
    std::destroy_at(&assoc->key);
    std::destroy_at(&assoc->value);
    assoc->pNext = m_pFreeList;
    m_pFreeList = assoc;
    if (--m_nCount == 0) RemoveAll();
  }

  std::vector<CAssoc*> m_buckets;
  UINT m_nHashTableSize = 17;
  INT_PTR m_nCount = 0;
  CAssoc* m_pFreeList = nullptr;
  std::vector<void*> m_blocks;
  INT_PTR m_nBlockSize;
};
