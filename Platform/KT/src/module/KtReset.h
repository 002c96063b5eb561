// The KT layer's per-test reset: one hook that resets the allocator accounting and the settings.
#pragma once

namespace kvs::standin::kt {

// Registers the KT reset under the test main, once; does nothing in programs. Every KT function with
// per-test state calls it before touching that state.
void EnsureReset();

}  // namespace kvs::standin::kt
