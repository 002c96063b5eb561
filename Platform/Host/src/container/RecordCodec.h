// The container's byte form of a memory filer's typed items.
#pragma once

#include <Host/AcDbFiler.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace kvs::standin::host {

class ByteReader;

// One item as it stands in a record: its type, an id's kind, and where its value lies in the bytes.
struct RecordItem {
  AcDbMemoryDwgFiler::ItemType type = AcDbMemoryDwgFiler::ItemType::kId;
  AcDbMemoryDwgFiler::IdKind idKind = AcDbMemoryDwgFiler::IdKind::kHardOwnership;
  // A number at its type's width (a flag one byte, 0 or 1), a handle or an id's handle in 8 bytes, the
  // doubles of a point or vector, the UTF-16 units of text, the bytes of a counted item.
  const unsigned char* value = nullptr;
  std::uint32_t count = 0;  // text units or counted bytes
  bool nullText = false;

  // The index-th value of type T (the bytes may have any alignment).
  template <class T>
  T Get(std::size_t index = 0) const {
    T result;
    std::memcpy(&result, value + index * sizeof(T), sizeof(T));
    return result;
  }
  bool Flag() const { return value[0] != 0; }
};

// Implementation notes: each item is its type tag (one byte, AcDbMemoryDwgFiler::ItemType's value)
// and its value: integers and doubles little-endian at their own width, Bool and Boolean one byte
// (0 or 1), a handle 8 bytes, points and vectors 2 or 3 doubles, an id its kind (one byte) and its
// handle (0 for a null id, or an id of another database), text a 32-bit unit count (0xFFFFFFFF for
// null text) and the UTF-16 units, a binary chunk (at most 32767 bytes) and raw bytes a 32-bit count
// and the bytes.
class RecordCodec {
 public:
  // The handle an id is filed under: 0 for a null id or an id of another database.
  static std::uint64_t HandleOf(const AcDbObjectId& id, const AcDbDatabase* database);
  // Appends every item of the filer, from the first, to out; the filer is rewound before and after.
  static void Encode(AcDbMemoryDwgFiler& filer, const AcDbDatabase* database, std::vector<unsigned char>& out);
  // True when the bytes are a whole number of well-formed items; their count goes to items when given.
  static bool Check(const unsigned char* data, std::size_t size, std::size_t* items = nullptr);
  // The item at the reader, which moves past it; false (the reader failed) for bytes that are not an item.
  static bool Next(ByteReader& in, RecordItem& item);
  // Writes the items of well-formed bytes into the filer (then rewinds it), each handle turned into an
  // id by resolve; false (the filer's content undefined) for bytes that are not well-formed.
  static bool Decode(const unsigned char* data, std::size_t size,
                     const std::function<AcDbObjectId(Adesk::UInt64)>& resolve, AcDbMemoryDwgFiler& filer);
};

}  // namespace kvs::standin::host
