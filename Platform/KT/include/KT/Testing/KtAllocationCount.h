// Test control of KT: how many allocations the shared heap was asked for, so that a test can arm the
// nth allocation's failure for each allocation of a routine in turn.
#pragma once

#include <KT/KT.h>

#include <cstdint>

namespace kvs::testing::kt {

// The allocation requests that could fail in tests ("kt.alloc"): every Alloc and every Realloc that
// grows a block, counted since the process started. The difference over a run is the N of its last
// allocation for failNthAllocation.
KT_API std::uint64_t allocationRequests();

}  // namespace kvs::testing::kt
