// Base types of the platform objects: the operator new and delete they are allocated with.
#pragma once

#include <KvsMem.h>

#include <cstddef>

// The line every KvsNew and KvsDelete block is accounted with (file: this header).
inline constexpr int KVS_TYPES_NEW_LINE = 2137;

// The operator new of platform objects: a KT block of kind 0 accounted with this header's name and
// KVS_TYPES_NEW_LINE. The allocator's result goes back unexamined (null when it fails).
inline void* KvsNew(std::size_t size) { return GetKtAllocator()->Alloc(size, __FILE__, KVS_TYPES_NEW_LINE, 0); }

// The matching operator delete; the block is passed on even when null.
inline void KvsDelete(void* block) { GetKtAllocator()->Free(block, __FILE__, KVS_TYPES_NEW_LINE, 0); }

// Class-specific operator new of the core classes: one that can answer null (as KvsNew does) is
// declared noexcept, so that a new-expression tests the result before it runs the constructor:
//   static void* operator new(std::size_t size) noexcept { return KvsNew(size); }
//   static void operator delete(void* block) noexcept { KvsDelete(block); }
