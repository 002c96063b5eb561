// The platform stream's data buffer: a byte array that items are appended to with one bounds check each.
#pragma once

#include <KvsPlatform.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace kvs::standin {

// Implementation notes: a std::vector<BYTE> cannot hand out room to write into without setting its size
// byte by byte or through a generic range insert, which cost more than the items' bytes. This buffer
// keeps its size and capacity apart: Extend makes room for one item and answers where to store it, so
// an item is one capacity test and its stores. It grows by doubling through operator new (throwing
// std::bad_alloc, as the vector did) and frees with operator delete, so the KT allocator never sees it.
// The part of the interface the stream's readers use is the vector's (data, size, operator[], ...).
class KvsStreamBytes {
 public:
  KvsStreamBytes() = default;
  ~KvsStreamBytes() { ::operator delete(m_begin); }
  KvsStreamBytes(const KvsStreamBytes&) = delete;
  KvsStreamBytes& operator=(const KvsStreamBytes&) = delete;

  BYTE* data() { return m_begin; }
  const BYTE* data() const { return m_begin; }
  std::size_t size() const { return m_size; }
  std::size_t capacity() const { return m_capacity; }
  bool empty() const { return m_size == 0; }
  BYTE& operator[](std::size_t index) { return m_begin[index]; }
  BYTE operator[](std::size_t index) const { return m_begin[index]; }

  // Drops the bytes, keeping the room.
  void clear() { m_size = 0; }
  // Cuts to size, or grows to it with zero bytes.
  void resize(std::size_t size) {
    if (size > m_size) std::memset(Extend(size - m_size), 0, size - m_size);
    m_size = size;
  }
  // Room for count more bytes, counted in the size: where they are to be stored.
  BYTE* Extend(std::size_t count) {
    if (m_capacity - m_size < count) Grow(count);
    BYTE* at = m_begin + m_size;
    m_size += count;
    return at;
  }
  // Appends count bytes (which must not lie within this buffer).
  void Append(const void* bytes, std::size_t count) {
    if (count) std::memcpy(Extend(count), bytes, count);
  }
  void push_back(BYTE value) { *Extend(1) = value; }
  // Replaces the bytes with count bytes from outside this buffer, keeping the room when it suffices.
  void assign(const BYTE* bytes, std::size_t count) {
    m_size = 0;
    Append(bytes, count);
  }
  void swap(KvsStreamBytes& other) noexcept {
    std::swap(m_begin, other.m_begin);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
  }

 private:
  // Makes room for count more bytes: at least double the capacity. Throws std::bad_alloc.
  void Grow(std::size_t count) {
    std::size_t capacity = m_capacity < 64 ? 64 : m_capacity * 2;
    if (capacity - m_size < count) capacity = m_size + count;
    auto* larger = static_cast<BYTE*>(::operator new(capacity));
    if (m_size) std::memcpy(larger, m_begin, m_size);
    ::operator delete(m_begin);
    m_begin = larger;
    m_capacity = capacity;
  }

  BYTE* m_begin = nullptr;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

}  // namespace kvs::standin
