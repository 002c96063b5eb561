// The container's byte form of a memory filer's typed items: encoding, checking and decoding.
#include "container/RecordCodec.h"

#include "container/Bytes.h"
#include "db/ObjectAccess.h"

#include <Host/AcDbXdata.h>

#include <cstdint>
#include <iterator>

namespace kvs::standin::host {

namespace {

using ItemType = AcDbMemoryDwgFiler::ItemType;
using IdKind = AcDbMemoryDwgFiler::IdKind;

// Stands in the place of a text's unit count, so a null text and an empty one (count 0) stay apart
// in the record.
constexpr std::uint32_t kNullText = 0xFFFFFFFF;
// The largest length a signed 16-bit chunk length can hold. WriteItem narrows the count to
// Adesk::Int16, where 32768 would turn negative, so Next refuses anything longer.
constexpr std::uint32_t kMaxChunk = 0x7FFF;

// T comes from the read method passed in, and with it the number of bytes written. That size has
// to agree with the tag's entry in kWidths, or Next would lose its place at the following item.
template <class T>
void Copy(AcDbMemoryDwgFiler& filer, ByteWriter& out, Acad::ErrorStatus (AcDbMemoryDwgFiler::*read)(T*)) {
  T value{};
  (filer.*read)(&value);
  out.Put(value);
}

void PutDoubles(ByteWriter& out, const double* values, int count) {
  for (int i = 0; i < count; ++i) out.Put(values[i]);
}

// Writes the tag, then the value. The type is looked up by index but the value is read at the
// filer's own position, so the two must stay level: each case has to move the filer on by exactly
// one item.
void EncodeItem(AcDbMemoryDwgFiler& filer, std::size_t index, const AcDbDatabase* database, ByteWriter& out) {
  const ItemType type = filer.typeAt(index);
  out.Put(static_cast<std::uint8_t>(type));
  switch (type) {
    case ItemType::kId: {
      out.Put(static_cast<std::uint8_t>(filer.idKindAt(index)));
      AcDbObjectId id;
      // One read method serves all four kinds of id, because the kind has already been written
      // from idKindAt.
      filer.readHardPointerId(&id);
      out.Put(RecordCodec::HandleOf(id, database));
      return;
    }
    case ItemType::kInt8: return Copy(filer, out, &AcDbMemoryDwgFiler::readInt8);
    case ItemType::kUInt8: return Copy(filer, out, &AcDbMemoryDwgFiler::readUInt8);
    case ItemType::kInt16: return Copy(filer, out, &AcDbMemoryDwgFiler::readInt16);
    case ItemType::kUInt16: return Copy(filer, out, &AcDbMemoryDwgFiler::readUInt16);
    case ItemType::kInt32: return Copy(filer, out, &AcDbMemoryDwgFiler::readInt32);
    case ItemType::kUInt32: return Copy(filer, out, &AcDbMemoryDwgFiler::readUInt32);
    case ItemType::kInt64: return Copy(filer, out, &AcDbMemoryDwgFiler::readInt64);
    case ItemType::kUInt64: return Copy(filer, out, &AcDbMemoryDwgFiler::readUInt64);
    case ItemType::kDouble: return Copy(filer, out, &AcDbMemoryDwgFiler::readDouble);
    case ItemType::kBool: {
      bool value = false;
      filer.readBool(&value);
      out.Put(static_cast<std::uint8_t>(value));
      return;
    }
    case ItemType::kBoolean: {
      Adesk::Boolean value = false;
      filer.readBoolean(&value);
      out.Put(static_cast<std::uint8_t>(value));
      return;
    }
    case ItemType::kHandle: {
      AcDbHandle handle;
      filer.readAcDbHandle(&handle);
      out.Put(handle.value());
      return;
    }
    case ItemType::kString: {
      ACHAR* text = nullptr;
      filer.readString(&text);
      if (text) {
        out.PutText(text);
        // readString hands over a heap copy, which is released here once its units are written.
        acutDelString(text);
      } else {
        out.Put(kNullText);
      }
      return;
    }
    case ItemType::kBChunk: {
      ads_binary chunk{0, nullptr};
      filer.readBChunk(&chunk);
      out.Put(static_cast<std::uint32_t>(chunk.clen));
      out.PutBytes(chunk.buf, static_cast<std::size_t>(chunk.clen));
      // The buffer that readBChunk allocated belongs to this call, so it is freed after the bytes
      // are copied out.
      acHeapFree(nullptr, chunk.buf);
      return;
    }
    case ItemType::kBytes: {
      // Straight from the filer's pool: the item is passed over rather than read into a copy.
      const std::size_t size = filer.bytesLengthAt(index);
      out.Put(static_cast<std::uint32_t>(size));
      out.PutBytes(filer.bytesAt(index), size);
      // Method 1 counts from the current position, so this steps over one item and keeps the filer
      // level with index.
      filer.seek(1, 1);
      return;
    }
    case ItemType::kPoint2d: {
      AcGePoint2d p;
      filer.readPoint2d(&p);
      const double values[2] = {p.x, p.y};
      return PutDoubles(out, values, 2);
    }
    case ItemType::kVector2d: {
      AcGeVector2d v;
      filer.readVector2d(&v);
      const double values[2] = {v.x, v.y};
      return PutDoubles(out, values, 2);
    }
    case ItemType::kPoint3d: {
      AcGePoint3d p;
      filer.readPoint3d(&p);
      const double values[3] = {p.x, p.y, p.z};
      return PutDoubles(out, values, 3);
    }
    case ItemType::kVector3d: {
      AcGeVector3d v;
      filer.readVector3d(&v);
      const double values[3] = {v.x, v.y, v.z};
      return PutDoubles(out, values, 3);
    }
  }
}

// The width of each fixed-size item's value, by tag; 0 for ids, text and counted items.
constexpr std::uint8_t kWidths[] = {
    0,   // kId
    1,   // kInt8
    0,   // kString
    0,   // kBChunk
    8,   // kHandle
    8,   // kInt64
    4,   // kInt32
    2,   // kInt16
    8,   // kUInt64
    4,   // kUInt32
    2,   // kUInt16
    1,   // kUInt8
    1,   // kBoolean
    1,   // kBool
    8,   // kDouble
    16,  // kPoint2d
    24,  // kPoint3d
    16,  // kVector2d
    24,  // kVector3d
    0,   // kBytes
};
// Next indexes the table by tag, so there must be one entry for each tag up to kBytes. This checks
// only the number of entries; their order must be kept in step with ItemType by hand.
static_assert(std::size(kWidths) == static_cast<std::size_t>(ItemType::kBytes) + 1);

// Writes one item into the filer, each handle turned into an id by resolve.
void WriteItem(const RecordItem& item, AcDbMemoryDwgFiler& filer,
               const std::function<AcDbObjectId(Adesk::UInt64)>& resolve) {
  switch (item.type) {
    case ItemType::kId: {
      const std::uint64_t handle = item.Get<std::uint64_t>();
      // Handle 0 means a null id and is settled here, so resolve is called only for real handles.
      const AcDbObjectId id = handle ? resolve(handle) : AcDbObjectId::kNull;
      switch (item.idKind) {
        case IdKind::kHardOwnership: filer.writeHardOwnershipId(id); return;
        case IdKind::kSoftOwnership: filer.writeSoftOwnershipId(id); return;
        case IdKind::kHardPointer: filer.writeHardPointerId(id); return;
        case IdKind::kSoftPointer: filer.writeSoftPointerId(id); return;
      }
      return;
    }
    case ItemType::kInt8: filer.writeInt8(item.Get<Adesk::Int8>()); return;
    case ItemType::kUInt8: filer.writeUInt8(item.Get<Adesk::UInt8>()); return;
    case ItemType::kInt16: filer.writeInt16(item.Get<Adesk::Int16>()); return;
    case ItemType::kUInt16: filer.writeUInt16(item.Get<Adesk::UInt16>()); return;
    case ItemType::kInt32: filer.writeInt32(item.Get<Adesk::Int32>()); return;
    case ItemType::kUInt32: filer.writeUInt32(item.Get<Adesk::UInt32>()); return;
    case ItemType::kInt64: filer.writeInt64(item.Get<Adesk::Int64>()); return;
    case ItemType::kUInt64: filer.writeUInt64(item.Get<Adesk::UInt64>()); return;
    case ItemType::kDouble: filer.writeDouble(item.Get<double>()); return;
    case ItemType::kHandle: filer.writeAcDbHandle(AcDbHandle(item.Get<std::uint64_t>())); return;
    case ItemType::kBool: filer.writeBool(item.Flag()); return;
    case ItemType::kBoolean: filer.writeBoolean(item.Flag()); return;
    case ItemType::kString:
      // A null text also has count 0, so without this test it would come back as an empty text.
      if (item.nullText)
        filer.writeString(nullptr);
      else
        filer.writeStringUnits(item.value, item.count);
      return;
    case ItemType::kBChunk: {
      // The narrowing loses nothing, since Next has held a chunk's count to kMaxChunk. The chunk
      // borrows the record's bytes; the cast is there only because ads_binary holds a non-const
      // pointer.
      ads_binary chunk{static_cast<Adesk::Int16>(item.count),
                       const_cast<char*>(reinterpret_cast<const char*>(item.value))};
      filer.writeBChunk(chunk);
      return;
    }
    case ItemType::kBytes: filer.writeBytes(item.value, item.count); return;
    case ItemType::kPoint2d: filer.writePoint2d(AcGePoint2d(item.Get<double>(0), item.Get<double>(1))); return;
    case ItemType::kVector2d: filer.writeVector2d(AcGeVector2d(item.Get<double>(0), item.Get<double>(1))); return;
    case ItemType::kPoint3d:
      filer.writePoint3d(AcGePoint3d(item.Get<double>(0), item.Get<double>(1), item.Get<double>(2)));
      return;
    case ItemType::kVector3d:
      filer.writeVector3d(AcGeVector3d(item.Get<double>(0), item.Get<double>(1), item.Get<double>(2)));
      return;
  }
}

// Shared by Check and Decode, so both accept exactly the same bytes. Without a filer it only
// validates; with one, resolve must be given too. Items ahead of a malformed one have already been
// written when it returns false, and items is set only on success.
bool Walk(const unsigned char* data, std::size_t size, AcDbMemoryDwgFiler* filer,
          const std::function<AcDbObjectId(Adesk::UInt64)>* resolve, std::size_t* items) {
  ByteReader in(data, size);
  RecordItem item;
  std::size_t count = 0;
  // Empty input is well-formed and holds 0 items. By the order of kWidths, the bytes 07 05 00 0D
  // 01 are two items: an Int16 of 5, then a Bool that is true.
  for (; !in.AtEnd(); ++count) {
    if (!RecordCodec::Next(in, item)) return false;
    if (filer) WriteItem(item, *filer, *resolve);
  }
  if (items) *items = count;
  return true;
}

}  // namespace

void RecordCodec::Encode(AcDbMemoryDwgFiler& filer, const AcDbDatabase* database, std::vector<unsigned char>& out) {
  ByteWriter writer(out);
  filer.rewind();
  // The rewind just before puts the filer at item 0, which is what lets i serve as its read
  // position throughout.
  for (std::size_t i = 0; i < filer.itemCount(); ++i) EncodeItem(filer, i, database, writer);
  filer.rewind();
}

std::uint64_t RecordCodec::HandleOf(const AcDbObjectId& id, const AcDbDatabase* database) {
  // A handle identifies an object only within its own database, so an id from elsewhere cannot be
  // filed by handle.
  if (id.isNull() || id.database() != database) return 0;
  // A reference to an erased object is filed as 0 as well, so it reads back as a null id.
  if (const AcDbStub* stub = ObjectAccess::Stub(id); stub && stub->erased) return 0;  // not filed
  return id.handle().value();
}

// Decodes one item without copying: item.value points into the reader's bytes, which must outlive
// the item. Every length is checked against the bytes that remain before it is used, so a
// truncated or damaged record ends in false.
bool RecordCodec::Next(ByteReader& in, RecordItem& item) {
  std::uint8_t tag = 0;
  if (!in.Get(tag)) return false;
  // The tag is checked before it indexes kWidths or becomes an ItemType.
  if (tag >= std::size(kWidths)) return in.Fail();  // an unknown tag
  item.type = static_cast<ItemType>(tag);
  // Callers reuse one RecordItem for many items, so a count or null mark from the item before must
  // not carry over.
  item.count = 0;
  item.nullText = false;
  item.value = in.Here();
  // Fixed-size items need no further parsing: tag 16, a 3D point, takes 24 bytes. Width 0 sends
  // the item to the switch below.
  if (const std::size_t width = kWidths[tag]) {
    if (!in.Take(width)) return false;
    const bool flag = item.type == ItemType::kBool || item.type == ItemType::kBoolean;
    // A flag byte other than 0 or 1 is refused. The byte may be read here because Take has already
    // confirmed it is there.
    return !flag || item.value[0] <= 1 || in.Fail();
  }
  switch (item.type) {
    case ItemType::kId: {
      std::uint8_t kind = 0;
      if (!in.Get(kind) || kind > static_cast<std::uint8_t>(IdKind::kSoftPointer)) return in.Fail();
      item.idKind = static_cast<IdKind>(kind);
      item.value = in.Here();
      return in.Take(sizeof(std::uint64_t));
    }
    case ItemType::kString: {
      std::uint32_t units = 0;
      if (!in.Get(units)) return false;
      item.value = in.Here();
      // Tested ahead of the length check, which would otherwise refuse the marker as an impossible
      // length.
      if (units == kNullText) {
        item.nullText = true;
        return true;
      }
      // Refused when longer than what remains, before anything is allocated.
      if (units > in.Remaining() / sizeof(char16_t)) return in.Fail();
      // The check above compares in units, so the product here cannot exceed what is left: with 10
      // bytes remaining, 5 units pass and 6 are refused.
      item.count = units;
      return in.Take(units * sizeof(char16_t));
    }
    default: {  // kBChunk, kBytes
      std::uint32_t size = 0;
      if (!in.Get(size) || size > in.Remaining() || (item.type == ItemType::kBChunk && size > kMaxChunk))
        return in.Fail();
      item.value = in.Here();
      item.count = size;
      return in.Take(size);
    }
  }
}

bool RecordCodec::Check(const unsigned char* data, std::size_t size, std::size_t* items) {
  return Walk(data, size, nullptr, nullptr, items);
}

bool RecordCodec::Decode(const unsigned char* data, std::size_t size,
                         const std::function<AcDbObjectId(Adesk::UInt64)>& resolve, AcDbMemoryDwgFiler& filer) {
  // Checks and writes in a single pass, which is why a failure can leave the first items in the
  // filer.
  const bool ok = Walk(data, size, &filer, &resolve, nullptr);
  filer.rewind();
  return ok;
}

}  // namespace kvs::standin::host
