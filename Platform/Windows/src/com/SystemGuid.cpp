// The system GUID generator over libuuid; the only file that includes it.
#include "com/SystemGuid.h"

#include <uuid/uuid.h>

namespace kvs::standin {

GUID NewSystemGuid() {
  uuid_t bytes;
  uuid_generate_random(bytes);
  GUID guid{};
  guid.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
               (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
  return guid;
}

}  // namespace kvs::standin
