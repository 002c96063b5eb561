// The typed in-memory DWG filer: items with type tags, pointer ids with their kinds, misuse as status.
#include "filer/ChunkCopy.h"

#include <Host/AcDbFiler.h>
#include <Host/AcDbXdata.h>
#include <Windows/Testing/Testing.h>

#include <bit>
#include <cstring>
#include <type_traits>

// Items live in one ordered list; text and raw bytes go into two shared pools that an item
// addresses by offset and size. Writes add at the end of the list and reads move m_readPos along
// it, so a reader must ask for the same types in the same order as the writer. A failure stays in
// m_status and stops typed reads and writes until rewind or reset clears it.
AcDbMemoryDwgFiler::AcDbMemoryDwgFiler(AcDb::FilerType type, AcDbDatabase* database)
    : m_type(type), m_pDatabase(database) {}

AcDbMemoryDwgFiler::~AcDbMemoryDwgFiler() = default;

// Gives null once the filer has failed. Callers that have already tested m_status use the result
// without a null test; the others must test it first.
AcDbMemoryDwgFiler::Item* AcDbMemoryDwgFiler::Append(ItemType type) {
  if (m_status != Acad::eOk) return nullptr;
  return &m_items.emplace_back(type);
}

Acad::ErrorStatus AcDbMemoryDwgFiler::WriteBytes(ItemType type, const void* data, std::size_t size) {
  // Tested before the pool grows, so a refused write leaves no bytes behind that belong to no
  // item, and Append below cannot return null.
  if (m_status != Acad::eOk) return m_status;
  // Taken before the insert, because the old pool size is where the new bytes begin: with 10 bytes
  // in the pool, a write of 4 gets offset 10 and size 4, and the next one gets 14. A write of size
  // 0 still adds an item, so the reader has to take it too.
  const std::size_t offset = m_bytes.size();
  const auto* bytes = static_cast<const unsigned char*>(data);
  if (size) m_bytes.insert(m_bytes.end(), bytes, bytes + size);
  Item* item = Append(type);
  item->offset = offset;
  item->size = size;
  return Acad::eOk;
}

const AcDbMemoryDwgFiler::Item* AcDbMemoryDwgFiler::Take(ItemType type) {
  if (m_status != Acad::eOk) return nullptr;
  // The tag must match exactly: an item written as Int16 is not readable as Int32. A mismatch or
  // the end of the list fails the filer and leaves the read position where it was.
  if (m_readPos >= m_items.size() || m_items[m_readPos].type != type) {
    m_status = Acad::eFilerError;
    return nullptr;
  }
  return &m_items[m_readPos++];
}

Acad::ErrorStatus AcDbMemoryDwgFiler::WriteId(const AcDbObjectId& id, IdKind kind) {
  Item* item = Append(ItemType::kId);
  if (!item) return m_status;
  item->idKind = kind;
  item->id = id;
  return Acad::eOk;
}

// The kind stored with the id is not compared, so an id written as a hard pointer can also be read
// as a soft owner. Only idKindAt tells the kinds apart.
Acad::ErrorStatus AcDbMemoryDwgFiler::ReadId(AcDbObjectId* id) {
  const Item* item = Take(ItemType::kId);
  // The item is taken even when the caller passes no destination, which makes a null pointer a way
  // to skip an id. A failed read hands back the null id.
  if (id) *id = item ? item->id : AcDbObjectId::kNull;
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDwgFiler::readHardOwnershipId(AcDbObjectId* id) {
  return ReadId(id);
}
Acad::ErrorStatus AcDbMemoryDwgFiler::writeHardOwnershipId(const AcDbObjectId& id) {
  return WriteId(id, IdKind::kHardOwnership);
}
Acad::ErrorStatus AcDbMemoryDwgFiler::readSoftOwnershipId(AcDbObjectId* id) {
  return ReadId(id);
}
Acad::ErrorStatus AcDbMemoryDwgFiler::writeSoftOwnershipId(const AcDbObjectId& id) {
  return WriteId(id, IdKind::kSoftOwnership);
}
Acad::ErrorStatus AcDbMemoryDwgFiler::readHardPointerId(AcDbObjectId* id) {
  return ReadId(id);
}
Acad::ErrorStatus AcDbMemoryDwgFiler::writeHardPointerId(const AcDbObjectId& id) {
  return WriteId(id, IdKind::kHardPointer);
}
Acad::ErrorStatus AcDbMemoryDwgFiler::readSoftPointerId(AcDbObjectId* id) {
  return ReadId(id);
}
Acad::ErrorStatus AcDbMemoryDwgFiler::writeSoftPointerId(const AcDbObjectId& id) {
  return WriteId(id, IdKind::kSoftPointer);
}

namespace {

// Integer items keep their bits in a 64-bit word.
template <class T>
std::uint64_t Bits(T value) {
  // The bit pattern of a double is kept, not its numeric value converted to an integer, so
  // fractions, negative zero and NaN come back unchanged.
  if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<std::uint64_t>(value);
  } else {
    // Going through the signed 64-bit type extends the sign: an Int8 of -1 becomes 64 one bits,
    // and FromBits cuts them back to -1. Unsigned values return unchanged too, since the cut keeps
    // their low bits.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  }
}

template <class T>
T FromBits(std::uint64_t bits) {
  if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<double>(bits);
  } else if constexpr (std::is_same_v<T, bool>) {
    return bits != 0;
  } else {
    return static_cast<T>(bits);
  }
}

}  // namespace

// Makes the read and write pair of one scalar type. The read takes the item even for a null
// destination, and gives a zero value when it fails; the tag, not the width of the value, decides
// whether an item fits.
#define KVS_FILER_SCALAR(NAME, TYPE, TAG)                           \
  Acad::ErrorStatus AcDbMemoryDwgFiler::read##NAME(TYPE* value) {   \
    const Item* item = Take(ItemType::TAG);                         \
    if (value) *value = item ? FromBits<TYPE>(item->bits) : TYPE{}; \
    return m_status;                                                \
  }                                                                 \
  Acad::ErrorStatus AcDbMemoryDwgFiler::write##NAME(TYPE value) {   \
    Item* item = Append(ItemType::TAG);                             \
    if (!item) return m_status;                                     \
    item->bits = Bits(value);                                       \
    return Acad::eOk;                                               \
  }

KVS_FILER_SCALAR(Int8, Adesk::Int8, kInt8)
KVS_FILER_SCALAR(Int16, Adesk::Int16, kInt16)
KVS_FILER_SCALAR(Int32, Adesk::Int32, kInt32)
KVS_FILER_SCALAR(Int64, Adesk::Int64, kInt64)
KVS_FILER_SCALAR(UInt8, Adesk::UInt8, kUInt8)
KVS_FILER_SCALAR(UInt16, Adesk::UInt16, kUInt16)
KVS_FILER_SCALAR(UInt32, Adesk::UInt32, kUInt32)
KVS_FILER_SCALAR(UInt64, Adesk::UInt64, kUInt64)
KVS_FILER_SCALAR(Boolean, Adesk::Boolean, kBoolean)
KVS_FILER_SCALAR(Bool, bool, kBool)
KVS_FILER_SCALAR(Double, double, kDouble)
#undef KVS_FILER_SCALAR

Acad::ErrorStatus AcDbMemoryDwgFiler::readString(ACHAR** value) {
  const Item* item = Take(ItemType::kString);
  // Tested after Take, so a null destination still steps past the text.
  if (!value) return m_status;
  *value = nullptr;
  // A text written from a null pointer comes back as null with eOk, which keeps it distinct from
  // an empty text.
  if (!item || item->nullText) return m_status;
  // A text the host heap refuses is a failed read, not a null text.
  *value = acutNewString(m_text.data() + item->offset);
  if (!*value) m_status = Acad::eFilerError;
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDwgFiler::readString(std::u16string& value) {
  const Item* item = Take(ItemType::kString);
  // A null text was stored with size 0, so this overload returns it as an empty string; the
  // difference survives only in the pointer overload.
  if (item)
    value.assign(m_text, item->offset, item->size);
  else
    value.clear();
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDwgFiler::writeString(const ACHAR* value) {
  if (m_status != Acad::eOk) return m_status;
  const std::size_t offset = m_text.size();
  const std::size_t size = value ? std::char_traits<ACHAR>::length(value) : 0;
  // The size leaves the terminator out, but the pool holds it: "AB" in an empty pool gets offset 0
  // and size 2, and the next text starts at 3.
  if (value) m_text.append(value, size + 1);  // with the terminator, for readString's copy
  Item* item = Append(ItemType::kString);
  item->nullText = value == nullptr;
  item->offset = offset;
  item->size = size;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMemoryDwgFiler::writeStringUnits(const void* units, std::size_t count) {
  if (m_status != Acad::eOk) return m_status;
  const std::size_t offset = m_text.size();
  m_text.resize(offset + count);
  // Copied as bytes, so the source needs no alignment for 16-bit units.
  if (count) std::memcpy(m_text.data() + offset, units, count * sizeof(ACHAR));
  // The text ends at the first zero unit, if there is one. Five units holding A, B, zero, C, D
  // give size 2, and the resize below drops C and D but keeps the zero. Without a zero the size is
  // count, and the resize adds the terminator.
  std::size_t size = std::u16string_view(m_text).substr(offset).find(u'\0');
  if (size == std::u16string_view::npos) size = count;
  m_text.resize(offset + size + 1);  // the terminator, for readString's copy
  Item* item = Append(ItemType::kString);
  item->offset = offset;
  item->size = size;
  return Acad::eOk;
}

Acad::ErrorStatus AcDbMemoryDwgFiler::readBChunk(ads_binary* value) {
  const Item* item = Take(ItemType::kBChunk);
  if (!value) return m_status;
  const std::size_t size = item ? item->size : 0;
  if (!kvs::standin::host::CopyToChunk(m_bytes.data() + (item ? item->offset : 0), size, *value))
    return m_status = Acad::eFilerError;
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDwgFiler::writeBChunk(const ads_binary& value) {
  // Refused before the cast to size_t, where a negative length would turn into a huge one.
  if (value.clen < 0 || (value.clen > 0 && !value.buf)) {
    kvs::testing::misuse("writeBChunk with a negative length or no bytes");
    return m_status = Acad::eFilerError;
  }
  return WriteBytes(ItemType::kBChunk, value.buf, static_cast<std::size_t>(value.clen));
}

Acad::ErrorStatus AcDbMemoryDwgFiler::readAcDbHandle(AcDbHandle* value) {
  const Item* item = Take(ItemType::kHandle);
  if (value) *value = item ? AcDbHandle(item->bits) : AcDbHandle();
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDwgFiler::writeAcDbHandle(const AcDbHandle& value) {
  Item* item = Append(ItemType::kHandle);
  if (!item) return m_status;
  // Handles share the 64-bit word of the scalars but have a tag of their own, so readUInt64 does
  // not accept one.
  item->bits = value.value();
  return Acad::eOk;
}

// Points and vectors of the same dimension have different tags and do not stand in for each other
// on reading. A failed read leaves the type's default value in the destination.
#define KVS_FILER_GEOMETRY(NAME, TYPE, TAG, DIMS)                        \
  Acad::ErrorStatus AcDbMemoryDwgFiler::read##NAME(TYPE* value) {        \
    const Item* item = Take(ItemType::TAG);                              \
    if (!value) return m_status;                                         \
    *value = TYPE();                                                     \
    if (item)                                                            \
      for (int i = 0; i < DIMS; ++i) (*value)[i] = item->coords[i];      \
    return m_status;                                                     \
  }                                                                      \
  Acad::ErrorStatus AcDbMemoryDwgFiler::write##NAME(const TYPE& value) { \
    Item* item = Append(ItemType::TAG);                                  \
    if (!item) return m_status;                                          \
    for (int i = 0; i < DIMS; ++i) item->coords[i] = value[i];           \
    return Acad::eOk;                                                    \
  }

KVS_FILER_GEOMETRY(Point2d, AcGePoint2d, kPoint2d, 2)
KVS_FILER_GEOMETRY(Point3d, AcGePoint3d, kPoint3d, 3)
KVS_FILER_GEOMETRY(Vector2d, AcGeVector2d, kVector2d, 2)
KVS_FILER_GEOMETRY(Vector3d, AcGeVector3d, kVector3d, 3)
#undef KVS_FILER_GEOMETRY

Acad::ErrorStatus AcDbMemoryDwgFiler::readBytes(void* buffer, Adesk::UIntPtr length) {
  if (m_status != Acad::eOk) return m_status;
  // Compared before Take, so a wrong length leaves the position on the item. Blocks are read
  // whole: one written with 8 bytes cannot be read as two of 4.
  if (m_readPos < m_items.size() && m_items[m_readPos].type == ItemType::kBytes &&
      m_items[m_readPos].size != length)
    return m_status = Acad::eFilerError;
  const Item* item = Take(ItemType::kBytes);
  if (item && length) std::memcpy(buffer, m_bytes.data() + item->offset, length);
  return m_status;
}

Acad::ErrorStatus AcDbMemoryDwgFiler::writeBytes(const void* buffer, Adesk::UIntPtr length) {
  return WriteBytes(ItemType::kBytes, buffer, length);
}

// Offsets count items, not bytes. Method 0 starts from the beginning, 1 from the read position and
// 2 from the end: with 5 items, seek(-1, 2) goes to item 4, the last one.
Acad::ErrorStatus AcDbMemoryDwgFiler::seek(Adesk::Int64 offset, int method) {
  const Adesk::Int64 base = method == 0   ? 0
                            : method == 1 ? tell()
                                          : static_cast<Adesk::Int64>(m_items.size());
  const Adesk::Int64 position = base + offset;
  // The position just past the last item is allowed, as the end of the list. A refused seek does
  // not move the read position.
  if (method < 0 || method > 2 || position < 0 || position > static_cast<Adesk::Int64>(m_items.size()))
    return m_status = Acad::eFilerError;
  m_readPos = static_cast<std::size_t>(position);
  return Acad::eOk;
}

// Byte and chunk items keep their bytes in the pool in item order, so what the first of them at or
// after the read position starts with runs to the pool's end.
Adesk::Int64 AcDbMemoryDwgFiler::bytesLeft() {
  // With blocks of 8 and 4 bytes and an integer between them, the pool holds 12; once the first
  // block is read, the search passes the integer and finds offset 8, which leaves 4.
  for (std::size_t i = m_readPos; i < m_items.size(); ++i) {
    const ItemType type = m_items[i].type;
    if (type == ItemType::kBytes || type == ItemType::kBChunk)
      return static_cast<Adesk::Int64>(m_bytes.size() - m_items[i].offset);
  }
  return 0;
}

// Keeps the items, so this is the step between writing a list and reading it back; it also clears
// a failure.
void AcDbMemoryDwgFiler::rewind() {
  m_readPos = 0;
  m_status = Acad::eOk;
}

void AcDbMemoryDwgFiler::reset() {
  // Items and pools are emptied together, because the items' offsets mean nothing without the pool
  // contents they were made for.
  m_items.clear();
  m_text.clear();
  m_bytes.clear();
  rewind();
}

AcDbMemoryDwgFiler::ItemType AcDbMemoryDwgFiler::typeAt(std::size_t index) const {
  if (index >= m_items.size()) kvs::testing::misuse("typeAt outside the filer's items");
  return m_items[index].type;
}

AcDbMemoryDwgFiler::IdKind AcDbMemoryDwgFiler::idKindAt(std::size_t index) const {
  if (index >= m_items.size() || m_items[index].type != ItemType::kId)
    kvs::testing::misuse("idKindAt of an item that is not a pointer id");
  return m_items[index].idKind;
}
