// Test control of drawing files: the checksum made to match damaged bytes.
#include <Host/Testing/DrawingDamage.h>

#include "container/Checksum.h"

namespace kvs::testing::host {

void resealDrawing(std::vector<unsigned char>& bytes) {
  if (bytes.size() < sizeof(std::uint32_t)) return;
  bytes.erase(bytes.end() - sizeof(std::uint32_t), bytes.end());
  const std::uint32_t crc = kvs::standin::host::Crc32(bytes.data(), bytes.size());
  const auto* raw = reinterpret_cast<const unsigned char*>(&crc);
  bytes.insert(bytes.end(), raw, raw + sizeof crc);
}

}  // namespace kvs::testing::host
