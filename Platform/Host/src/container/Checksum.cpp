// The drawing container's checksum: CRC-32 through zlib (the only place the host uses zlib).
#include "container/Checksum.h"

#include <zlib.h>

namespace kvs::standin::host {

std::uint32_t Crc32(const unsigned char* data, std::size_t size) { return Crc32(0, data, size); }

std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t size) {
  return static_cast<std::uint32_t>(crc32_z(crc, data, size));
}

}  // namespace kvs::standin::host
