// The binary chunk a filer's readBChunk hands out: a host-heap copy of the item's bytes.
#pragma once

#include <Host/AcBase.h>

#include <cstddef>
#include <cstring>

namespace kvs::standin::host {

// Sets the chunk to a copy of the bytes (no buffer and length 0 for none); false, leaving it empty,
// when the host heap refuses.
inline bool CopyToChunk(const void* bytes, std::size_t size, ads_binary& chunk) {
  chunk.clen = 0;
  chunk.buf = nullptr;
  if (size == 0) return true;
  chunk.buf = static_cast<char*>(acHeapAlloc(nullptr, size));
  if (!chunk.buf) return false;
  std::memcpy(chunk.buf, bytes, size);
  chunk.clen = static_cast<Adesk::Int16>(size);
  return true;
}

}  // namespace kvs::standin::host
