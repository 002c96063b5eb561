// Objects filing themselves in straight from a drawing file's record.
#include "container/RecordFiler.h"

#include <Host/AcDbXdata.h>

#include <cstring>

#include "filer/ChunkCopy.h"

namespace kvs::standin::host {

namespace {

using ItemType = AcDbMemoryDwgFiler::ItemType;

// How many of a text item's units come before its first zero unit: the memory filer keeps those.
std::size_t TextLength(const RecordItem& item) {
  // A filed text has no terminator of its own, so count bounds the search. The units A, B, 0, C
  // give a length of 2.
  std::size_t length = 0;
  while (length < item.count && item.Get<char16_t>(length) != u'\0') ++length;
  return length;
}

}  // namespace

void RecordFiler::Start(std::span<const unsigned char> record, std::size_t items) {
  m_record = record;
  m_items = items;
  m_position = 0;
  m_cursor = ByteReader(record.data(), record.size());
  m_cursorIndex = 0;
  // Forgets the cached item; otherwise a first read at position 0 could answer with an item of the
  // previous record.
  m_peekedIndex = SIZE_MAX;
  m_status = Acad::eOk;
}

// Items vary in size, so the one at a position is found only by decoding those before it. The
// cursor runs forward and the last decoded item is cached. The pointer returned is to that cache
// and holds until another item is decoded.
const RecordItem* RecordFiler::Peek() {
  if (m_position >= m_items) return nullptr;
  if (m_peekedIndex == m_position) return &m_peeked;
  // The cursor cannot step back. After item 5 is read it stands before item 6, so a seek to 2
  // decodes items 0, 1 and 2 again.
  if (m_position < m_cursorIndex) {
    m_cursor = ByteReader(m_record.data(), m_record.size());
    m_cursorIndex = 0;
  }
  for (; m_cursorIndex <= m_position; ++m_cursorIndex)
    if (!RecordCodec::Next(m_cursor, m_peeked)) {
      // Next may have partly overwritten m_peeked, so it no longer counts as any item.
      m_peekedIndex = SIZE_MAX;
      return nullptr;
    }
  m_peekedIndex = m_position;
  return &m_peeked;
}

// The step all typed reads go through. An earlier error blocks it, and a wrong type or the end
// sets the error without moving the position.
const RecordItem* RecordFiler::Take(ItemType type) {
  if (m_status != Acad::eOk) return nullptr;
  const RecordItem* item = Peek();
  if (!item || item->type != type) {
    m_status = Acad::eFilerError;
    return nullptr;
  }
  ++m_position;
  return item;
}

template <class T>
Acad::ErrorStatus RecordFiler::ReadNumber(ItemType type, T* value) {
  // Taken before value is tested, so a null pointer still consumes the item. Flags go through Flag
  // because they are filed as one byte whatever the width of T.
  const RecordItem* item = Take(type);
  if (!value) return m_status;
  if (!item)
    *value = T{};
  else if (type == ItemType::kBool || type == ItemType::kBoolean)
    *value = static_cast<T>(item->Flag());
  else
    *value = item->Get<T>();
  return m_status;
}

// Clears the target first, so a failed read leaves the default value rather than old coordinates.
template <class T>
Acad::ErrorStatus RecordFiler::ReadGeometry(ItemType type, T* value, int dimensions) {
  const RecordItem* item = Take(type);
  if (!value) return m_status;
  *value = T();
  if (item)
    for (int i = 0; i < dimensions; ++i) (*value)[i] = item->Get<double>(i);
  return m_status;
}

Acad::ErrorStatus RecordFiler::ReadId(AcDbObjectId* id) {
  // Only the item type is compared, not idKind, so any of the four id reads accepts an id of any
  // kind.
  const RecordItem* item = Take(ItemType::kId);
  if (!id) return m_status;
  const std::uint64_t handle = item ? item->Get<std::uint64_t>() : 0;
  *id = handle ? m_resolve(handle) : AcDbObjectId::kNull;
  return m_status;
}

Acad::ErrorStatus RecordFiler::readInt8(Adesk::Int8* value) {
  return ReadNumber(ItemType::kInt8, value);
}
Acad::ErrorStatus RecordFiler::readInt16(Adesk::Int16* value) {
  return ReadNumber(ItemType::kInt16, value);
}
Acad::ErrorStatus RecordFiler::readInt32(Adesk::Int32* value) {
  return ReadNumber(ItemType::kInt32, value);
}
Acad::ErrorStatus RecordFiler::readInt64(Adesk::Int64* value) {
  return ReadNumber(ItemType::kInt64, value);
}
Acad::ErrorStatus RecordFiler::readUInt8(Adesk::UInt8* value) {
  return ReadNumber(ItemType::kUInt8, value);
}
Acad::ErrorStatus RecordFiler::readUInt16(Adesk::UInt16* value) {
  return ReadNumber(ItemType::kUInt16, value);
}
Acad::ErrorStatus RecordFiler::readUInt32(Adesk::UInt32* value) {
  return ReadNumber(ItemType::kUInt32, value);
}
Acad::ErrorStatus RecordFiler::readUInt64(Adesk::UInt64* value) {
  return ReadNumber(ItemType::kUInt64, value);
}
Acad::ErrorStatus RecordFiler::readBoolean(Adesk::Boolean* value) {
  return ReadNumber(ItemType::kBoolean, value);
}
Acad::ErrorStatus RecordFiler::readBool(bool* value) {
  return ReadNumber(ItemType::kBool, value);
}
Acad::ErrorStatus RecordFiler::readDouble(double* value) {
  return ReadNumber(ItemType::kDouble, value);
}

Acad::ErrorStatus RecordFiler::readPoint2d(AcGePoint2d* value) {
  return ReadGeometry(ItemType::kPoint2d, value, 2);
}
Acad::ErrorStatus RecordFiler::readPoint3d(AcGePoint3d* value) {
  return ReadGeometry(ItemType::kPoint3d, value, 3);
}
Acad::ErrorStatus RecordFiler::readVector2d(AcGeVector2d* value) {
  return ReadGeometry(ItemType::kVector2d, value, 2);
}
Acad::ErrorStatus RecordFiler::readVector3d(AcGeVector3d* value) {
  return ReadGeometry(ItemType::kVector3d, value, 3);
}

Acad::ErrorStatus RecordFiler::readAcDbHandle(AcDbHandle* value) {
  const RecordItem* item = Take(ItemType::kHandle);
  if (value) *value = item ? AcDbHandle(item->Get<std::uint64_t>()) : AcDbHandle();
  return m_status;
}

Acad::ErrorStatus RecordFiler::readString(ACHAR** value) {
  const RecordItem* item = Take(ItemType::kString);
  if (!value) return m_status;
  *value = nullptr;
  // A null text and a failed read both leave a null pointer; the status tells them apart.
  if (!item || item->nullText) return m_status;
  // Straight into the heap block acutNewString would give.
  const std::size_t length = TextLength(*item);
  // One unit more than the length, for the terminator. The block passes to the caller.
  auto* text = static_cast<ACHAR*>(acHeapAlloc(nullptr, (length + 1) * sizeof(ACHAR)));
  if (!text) return m_status = Acad::eFilerError;  // a failed read, not a null text
  if (length) std::memcpy(text, item->value, length * sizeof(ACHAR));
  text[length] = u'\0';
  *value = text;
  return m_status;
}

Acad::ErrorStatus RecordFiler::readString(std::u16string& value) {
  const RecordItem* item = Take(ItemType::kString);
  // Null text, empty text and a failed read all give an empty string here; only the failure shows
  // in the status.
  value.resize(item ? TextLength(*item) : 0);
  if (!value.empty()) std::memcpy(value.data(), item->value, value.size() * sizeof(char16_t));
  return m_status;
}

Acad::ErrorStatus RecordFiler::readBChunk(ads_binary* value) {
  const RecordItem* item = Take(ItemType::kBChunk);
  // A failed Take still goes through CopyToChunk, as a null source of 0 bytes.
  if (value && !CopyToChunk(item ? item->value : nullptr, item ? item->count : 0, *value))
    return m_status = Acad::eFilerError;
  return m_status;
}

Acad::ErrorStatus RecordFiler::readBytes(void* buffer, Adesk::UIntPtr length) {
  // The length is compared on a peeked item, so a mismatch is refused with the position still on
  // that item. The buffer is written only when type and length both match.
  if (m_status != Acad::eOk) return m_status;
  if (const RecordItem* next = Peek(); next && next->type == ItemType::kBytes && next->count != length)
    return m_status = Acad::eFilerError;
  const RecordItem* item = Take(ItemType::kBytes);
  if (item && length) std::memcpy(buffer, item->value, length);
  return m_status;
}

// In a 10-byte record of two Int32 items, 5 bytes each with the tag, this gives 9 at the first and
// 4 at the second.
Adesk::Int64 RecordFiler::bytesLeft() {
  const RecordItem* item = Peek();
  if (!item || !item->value) return 0;
  return static_cast<Adesk::Int64>(m_record.data() + m_record.size() - item->value);
}

Acad::ErrorStatus RecordFiler::seek(Adesk::Int64 offset, int method) {
  // An unknown method falls to the end base here and is refused below.
  const Adesk::Int64 base = method == 0 ? 0 : method == 1 ? tell() : static_cast<Adesk::Int64>(m_items);
  const Adesk::Int64 position = base + offset;
  if (method < 0 || method > 2 || position < 0 || position > static_cast<Adesk::Int64>(m_items))
    return m_status = Acad::eFilerError;
  // The position may equal m_items, meaning the end: with 5 items, method 2 and offset -1 gives 4.
  // A good seek does not clear an earlier error status, and the cursor catches up at the next
  // Peek.
  m_position = static_cast<std::size_t>(position);
  return Acad::eOk;
}

}  // namespace kvs::standin::host
