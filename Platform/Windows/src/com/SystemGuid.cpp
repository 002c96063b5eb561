// The system GUID generator: the kernel's random bytes, drawn a block at a time for each thread, with
// libuuid when the kernel gives none; the only file that includes libuuid.
#include "com/SystemGuid.h"

#include <pthread.h>
#include <sys/random.h>
#include <uuid/uuid.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>

namespace kvs::standin {
namespace {

constexpr std::size_t kGuidBytes = 16;
// One read of the kernel's generator serves this many GUIDs (one system call costs as much as hundreds
// of GUIDs taken from the block).
constexpr std::size_t kBlockBytes = 256 * kGuidBytes;

// The random bytes of a thread not handed out yet: block[used..].
struct RandomBlock {
  unsigned char bytes[kBlockBytes];
  std::size_t used = kBlockBytes;
};

thread_local RandomBlock tBlock;

// A forked child would hand out the bytes its parent hands out too: the child drops what it inherited
// (the forking thread is its only thread).
void DropInheritedBlock() {
  tBlock.used = kBlockBytes;
}

void WatchForks() {
  static std::once_flag once;
  std::call_once(once, [] { pthread_atfork(nullptr, nullptr, &DropInheritedBlock); });
}

// Fills the thread's block from the kernel; false when it gives too few bytes.
bool Refill() {
  WatchForks();
  std::size_t filled = 0;
  while (filled < kBlockBytes) {
    const ssize_t got = getrandom(tBlock.bytes + filled, kBlockBytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    filled += static_cast<std::size_t>(got);
  }
  tBlock.used = 0;
  return true;
}

// The next 16 random bytes, marked as a version 4 (random) UUID of the standard variant.
void RandomUuid(unsigned char* out) {
  if (tBlock.used + kGuidBytes > kBlockBytes && !Refill()) {
    uuid_generate_random(out);
    return;
  }
  std::memcpy(out, tBlock.bytes + tBlock.used, kGuidBytes);
  // Bytes handed out are not kept.
  std::memset(tBlock.bytes + tBlock.used, 0, kGuidBytes);
  tBlock.used += kGuidBytes;
  out[6] = static_cast<unsigned char>((out[6] & 0x0F) | 0x40);
  out[8] = static_cast<unsigned char>((out[8] & 0x3F) | 0x80);
}

}  // namespace

GUID NewSystemGuid() {
  unsigned char bytes[kGuidBytes];
  RandomUuid(bytes);
  GUID guid{};
  guid.Data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
               (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
  guid.Data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
  return guid;
}

}  // namespace kvs::standin
