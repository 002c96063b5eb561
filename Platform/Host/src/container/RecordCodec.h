// The container's byte form of a memory filer's typed items.
#pragma once

#include <Host/AcDbFiler.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace kvs::standin::host {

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
  // True when the bytes are a whole number of well-formed items.
  static bool Check(const unsigned char* data, std::size_t size);
  // Writes the items of well-formed bytes into the filer (then rewinds it), each handle turned into an
  // id by resolve; false (the filer's content undefined) for bytes that are not well-formed.
  static bool Decode(const unsigned char* data, std::size_t size,
                     const std::function<AcDbObjectId(Adesk::UInt64)>& resolve, AcDbMemoryDwgFiler& filer);
};

}  // namespace kvs::standin::host
