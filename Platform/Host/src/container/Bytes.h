// Little-endian byte building and bounded reading for the drawing container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace kvs::standin::host {

// Appends values in the container's byte order (little-endian, as the host platform lays them out).
class ByteWriter {
 public:
  explicit ByteWriter(std::vector<unsigned char>& out) : m_out(out) {}

  template <class T>
  void Put(T value) {
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    m_out.insert(m_out.end(), bytes, bytes + sizeof(T));
  }
  void PutBytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_out.insert(m_out.end(), bytes, bytes + size);
  }
  // A 32-bit unit count, then the UTF-16 units.
  void PutText(std::u16string_view text) {
    Put(static_cast<std::uint32_t>(text.size()));
    PutBytes(text.data(), text.size() * sizeof(char16_t));
  }

 private:
  std::vector<unsigned char>& m_out;
};

// Reads values from a byte range; once a read would pass the end, every read fails and the reader
// stays failed. Nothing is allocated for a length that does not fit what remains.
class ByteReader {
 public:
  ByteReader(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}

  bool Ok() const { return m_ok; }
  std::size_t Remaining() const { return m_ok ? m_size - m_pos : 0; }
  bool AtEnd() const { return m_ok && m_pos == m_size; }
  const unsigned char* Here() const { return m_data + m_pos; }

  template <class T>
  bool Get(T& value) {
    if (!Take(sizeof(T))) return false;
    std::memcpy(&value, m_data + m_pos - sizeof(T), sizeof(T));
    return true;
  }
  // Marks size bytes as read; false (and failed) when fewer remain.
  bool Take(std::size_t size) {
    if (!m_ok || size > m_size - m_pos) return Fail();
    m_pos += size;
    return true;
  }
  // A 32-bit unit count, then the UTF-16 units.
  bool GetText(std::u16string& text) {
    std::uint32_t units = 0;
    return Get(units) && GetUnits(units, text);
  }
  // The given number of UTF-16 units.
  bool GetUnits(std::size_t units, std::u16string& text) {
    if (units > Remaining() / sizeof(char16_t)) return Fail();
    text.resize(units);
    std::memcpy(text.data(), Here(), units * sizeof(char16_t));
    return Take(units * sizeof(char16_t));
  }
  // One byte, 0 or 1; another value fails the reader.
  bool GetFlag(bool& flag) {
    std::uint8_t byte = 0;
    if (!Get(byte) || byte > 1) return Fail();
    flag = byte != 0;
    return true;
  }
  bool Fail() {
    m_ok = false;
    return false;
  }

 private:
  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  bool m_ok = true;
};

}  // namespace kvs::standin::host
