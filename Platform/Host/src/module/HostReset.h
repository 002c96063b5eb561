// The host layer's per-test reset: one hook that closes the documents and clears the host's state.
#pragma once

namespace kvs::standin::host {

// Registers the host reset under the test main, once; does nothing in programs. Every host function
// with per-test state calls it before touching that state.
void EnsureReset();

}  // namespace kvs::standin::host
