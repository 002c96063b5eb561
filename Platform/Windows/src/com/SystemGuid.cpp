// The system GUID generator behind CoCreateGuid in programs: the kernel's random bytes fetched a page at
// a time, libuuid where the kernel has none to give; the only file that includes libuuid.
//
// Implementation notes: libuuid asks the kernel (and for its mixing, the process and user ids) for every
// GUID, several system calls each, which made fresh work ids the dearest step of loading objects. The
// bytes of 256 GUIDs are fetched at once into a per-thread pool; a forked child empties its pool, so
// that it never hands out a GUID its parent hands out too.
#include "com/SystemGuid.h"

#include <pthread.h>
#include <sys/random.h>
#include <uuid/uuid.h>

#include <cstddef>
#include <cstring>

namespace kvs::standin {
namespace {

constexpr std::size_t kGuidBytes = 16;
constexpr std::size_t kPooledGuids = 256;

struct RandomPool {
  unsigned char bytes[kPooledGuids * kGuidBytes];
  std::size_t next = kPooledGuids * kGuidBytes;  // empty
};

thread_local RandomPool tPool;

void EmptyPoolInChild() {
  tPool.next = sizeof tPool.bytes;
}

// Fills the pool from the kernel; false when it gives fewer bytes than asked.
bool RefillPool() {
  static const bool forkHandled = pthread_atfork(nullptr, nullptr, EmptyPoolInChild) == 0;
  if (!forkHandled) return false;
  std::size_t filled = 0;
  while (filled < sizeof tPool.bytes) {
    const ssize_t got = getrandom(tPool.bytes + filled, sizeof tPool.bytes - filled, 0);
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
  tPool.next = 0;
  return true;
}

// Sixteen random bytes marked as a version 4, variant 1 UUID, as libuuid marks them.
void RandomUuidBytes(unsigned char* bytes) {
  if (tPool.next >= sizeof tPool.bytes && !RefillPool()) {
    uuid_generate_random(bytes);
    return;
  }
  std::memcpy(bytes, tPool.bytes + tPool.next, kGuidBytes);
  tPool.next += kGuidBytes;
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
}

}  // namespace

GUID NewSystemGuid() {
  unsigned char bytes[kGuidBytes];
  RandomUuidBytes(bytes);
  GUID guid{};
  guid.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
               (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
  return guid;
}

}  // namespace kvs::standin
