// The container's byte form of a memory filer's typed items: encoding, checking and decoding.
#include "container/RecordCodec.h"

#include "container/Bytes.h"

#include <Host/AcDbXdata.h>

#include <cstdint>

namespace kvs::standin::host {

namespace {

using ItemType = AcDbMemoryDwgFiler::ItemType;
using IdKind = AcDbMemoryDwgFiler::IdKind;

constexpr std::uint32_t kNullText = 0xFFFFFFFF;
constexpr std::uint32_t kMaxChunk = 0x7FFF;

template <class T>
void Copy(AcDbMemoryDwgFiler& filer, ByteWriter& out, Acad::ErrorStatus (AcDbMemoryDwgFiler::*read)(T*)) {
  T value{};
  (filer.*read)(&value);
  out.Put(value);
}

void PutDoubles(ByteWriter& out, const double* values, int count) {
  for (int i = 0; i < count; ++i) out.Put(values[i]);
}

void EncodeItem(AcDbMemoryDwgFiler& filer, std::size_t index, const AcDbDatabase* database, ByteWriter& out) {
  const ItemType type = filer.typeAt(index);
  out.Put(static_cast<std::uint8_t>(type));
  switch (type) {
    case ItemType::kId: {
      out.Put(static_cast<std::uint8_t>(filer.idKindAt(index)));
      AcDbObjectId id;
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
      acHeapFree(nullptr, chunk.buf);
      return;
    }
    case ItemType::kBytes: {
      std::vector<unsigned char> bytes(filer.bytesLengthAt(index));
      filer.readBytes(bytes.data(), bytes.size());
      out.Put(static_cast<std::uint32_t>(bytes.size()));
      out.PutBytes(bytes.data(), bytes.size());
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

// Reads one value of type T and writes it to the filer when there is one.
template <class T, class V = T>
bool Pass(ByteReader& in, AcDbMemoryDwgFiler* filer, Acad::ErrorStatus (AcDbMemoryDwgFiler::*write)(V)) {
  T value{};
  if (!in.Get(value)) return false;
  if (filer) (filer->*write)(value);
  return true;
}

bool GetDoubles(ByteReader& in, double* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!in.Get(values[i])) return false;
  return true;
}

bool DecodeId(ByteReader& in, AcDbMemoryDwgFiler* filer, const std::function<AcDbObjectId(Adesk::UInt64)>* resolve) {
  std::uint8_t kind = 0;
  std::uint64_t handle = 0;
  if (!in.Get(kind) || kind > static_cast<std::uint8_t>(IdKind::kSoftPointer) || !in.Get(handle)) return in.Fail();
  if (!filer) return true;
  const AcDbObjectId id = handle ? (*resolve)(handle) : AcDbObjectId::kNull;
  switch (static_cast<IdKind>(kind)) {
    case IdKind::kHardOwnership: filer->writeHardOwnershipId(id); break;
    case IdKind::kSoftOwnership: filer->writeSoftOwnershipId(id); break;
    case IdKind::kHardPointer: filer->writeHardPointerId(id); break;
    case IdKind::kSoftPointer: filer->writeSoftPointerId(id); break;
  }
  return true;
}

bool DecodeCounted(ByteReader& in, AcDbMemoryDwgFiler* filer, ItemType type) {
  std::uint32_t size = 0;
  if (!in.Get(size) || size > in.Remaining() || (type == ItemType::kBChunk && size > kMaxChunk)) return in.Fail();
  const unsigned char* bytes = in.Here();
  in.Take(size);
  if (!filer) return true;
  if (type == ItemType::kBytes) {
    filer->writeBytes(bytes, size);
  } else {
    ads_binary chunk{static_cast<Adesk::Int16>(size), const_cast<char*>(reinterpret_cast<const char*>(bytes))};
    filer->writeBChunk(chunk);
  }
  return true;
}

bool DecodeText(ByteReader& in, AcDbMemoryDwgFiler* filer) {
  std::uint32_t units = 0;
  if (!in.Get(units)) return false;
  if (units == kNullText) {
    if (filer) filer->writeString(nullptr);
    return true;
  }
  // Refused when longer than what remains, before anything is allocated.
  if (units > in.Remaining() / sizeof(char16_t)) return in.Fail();
  const unsigned char* text = in.Here();
  in.Take(units * sizeof(char16_t));
  if (filer) filer->writeStringUnits(text, units);
  return true;
}

// One item from the bytes into the filer (when given); false for bytes that are not an item.
bool DecodeItem(ByteReader& in, AcDbMemoryDwgFiler* filer, const std::function<AcDbObjectId(Adesk::UInt64)>* resolve) {
  using F = AcDbMemoryDwgFiler;
  std::uint8_t tag = 0;
  if (!in.Get(tag)) return false;
  switch (static_cast<ItemType>(tag)) {
    case ItemType::kId: return DecodeId(in, filer, resolve);
    case ItemType::kInt8: return Pass<Adesk::Int8>(in, filer, &F::writeInt8);
    case ItemType::kUInt8: return Pass<Adesk::UInt8>(in, filer, &F::writeUInt8);
    case ItemType::kInt16: return Pass<Adesk::Int16>(in, filer, &F::writeInt16);
    case ItemType::kUInt16: return Pass<Adesk::UInt16>(in, filer, &F::writeUInt16);
    case ItemType::kInt32: return Pass<Adesk::Int32>(in, filer, &F::writeInt32);
    case ItemType::kUInt32: return Pass<Adesk::UInt32>(in, filer, &F::writeUInt32);
    case ItemType::kInt64: return Pass<Adesk::Int64>(in, filer, &F::writeInt64);
    case ItemType::kUInt64: return Pass<Adesk::UInt64>(in, filer, &F::writeUInt64);
    case ItemType::kDouble: return Pass<double>(in, filer, &F::writeDouble);
    case ItemType::kHandle: {
      std::uint64_t handle = 0;
      if (!in.Get(handle)) return false;
      if (filer) filer->writeAcDbHandle(AcDbHandle(handle));
      return true;
    }
    case ItemType::kBool:
    case ItemType::kBoolean: {
      bool value = false;
      if (!in.GetFlag(value)) return false;
      if (filer && static_cast<ItemType>(tag) == ItemType::kBool) filer->writeBool(value);
      if (filer && static_cast<ItemType>(tag) == ItemType::kBoolean) filer->writeBoolean(value);
      return true;
    }
    case ItemType::kString: return DecodeText(in, filer);
    case ItemType::kBChunk:
    case ItemType::kBytes: return DecodeCounted(in, filer, static_cast<ItemType>(tag));
    case ItemType::kPoint2d:
    case ItemType::kVector2d: {
      double v[2];
      if (!GetDoubles(in, v, 2)) return false;
      if (filer && static_cast<ItemType>(tag) == ItemType::kPoint2d) filer->writePoint2d(AcGePoint2d(v[0], v[1]));
      if (filer && static_cast<ItemType>(tag) == ItemType::kVector2d) filer->writeVector2d(AcGeVector2d(v[0], v[1]));
      return true;
    }
    case ItemType::kPoint3d:
    case ItemType::kVector3d: {
      double v[3];
      if (!GetDoubles(in, v, 3)) return false;
      if (filer && static_cast<ItemType>(tag) == ItemType::kPoint3d)
        filer->writePoint3d(AcGePoint3d(v[0], v[1], v[2]));
      if (filer && static_cast<ItemType>(tag) == ItemType::kVector3d)
        filer->writeVector3d(AcGeVector3d(v[0], v[1], v[2]));
      return true;
    }
  }
  return in.Fail();  // an unknown tag
}

bool Walk(const unsigned char* data, std::size_t size, AcDbMemoryDwgFiler* filer,
          const std::function<AcDbObjectId(Adesk::UInt64)>* resolve) {
  ByteReader in(data, size);
  while (!in.AtEnd())
    if (!DecodeItem(in, filer, resolve)) return false;
  return true;
}

}  // namespace

void RecordCodec::Encode(AcDbMemoryDwgFiler& filer, const AcDbDatabase* database, std::vector<unsigned char>& out) {
  ByteWriter writer(out);
  filer.rewind();
  for (std::size_t i = 0; i < filer.itemCount(); ++i) EncodeItem(filer, i, database, writer);
  filer.rewind();
}

std::uint64_t RecordCodec::HandleOf(const AcDbObjectId& id, const AcDbDatabase* database) {
  if (id.isNull() || id.database() != database) return 0;
  return id.handle().value();
}

bool RecordCodec::Check(const unsigned char* data, std::size_t size) { return Walk(data, size, nullptr, nullptr); }

bool RecordCodec::Decode(const unsigned char* data, std::size_t size,
                         const std::function<AcDbObjectId(Adesk::UInt64)>& resolve, AcDbMemoryDwgFiler& filer) {
  const bool ok = Walk(data, size, &filer, &resolve);
  filer.rewind();
  return ok;
}

}  // namespace kvs::standin::host
