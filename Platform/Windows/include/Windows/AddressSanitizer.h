// Whether this unit is built under the address sanitizer: KVS_ADDRESS_SANITIZER is defined then (the
// compilers spell the test differently).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KVS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KVS_ADDRESS_SANITIZER 1
#endif
#endif

namespace kvs {

// Whether an allocator may keep freed blocks for reuse: not under the address sanitizer, whose quarantine
// finds a use after free only in blocks given back to the heap.
#ifdef KVS_ADDRESS_SANITIZER
inline constexpr bool kKeepFreedBlocks = false;
#else
inline constexpr bool kKeepFreedBlocks = true;
#endif

}  // namespace kvs
