// The drawing container's checksum.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvs::standin::host {

// The CRC-32 of the bytes (the polynomial of zlib, PNG and ZIP); 0 for none.
std::uint32_t Crc32(const unsigned char* data, std::size_t size);
// The CRC-32 of the bytes that gave crc followed by these bytes.
std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t size);

}  // namespace kvs::standin::host
