#include "kvsBaseObject/PlatformObjectFetch.h"

#include <cstdint>

void FetchPlatformObject(const void* part) {
  // The platform's entity objects and their entity parts keep their members within about a kilobyte
  // before the interface part (the bases laid out ahead of it) and one and a half after it.
  constexpr std::intptr_t kBefore = 1024, kAfter = 1536, kLine = 64;
  if (!part) return;
  const auto at = reinterpret_cast<std::intptr_t>(part);
  for (std::intptr_t offset = -kBefore; offset < kAfter; offset += kLine)
    __builtin_prefetch(reinterpret_cast<const void*>(at + offset));
}
