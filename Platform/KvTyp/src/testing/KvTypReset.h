// The KvTyp layer's per-test reset: its managers back to their defaults and into the globals.
#pragma once

namespace kvs::standin::kvtyp {

// Registers the KvTyp reset under the test main, once; does nothing in programs. Every manager call
// and every test accessor calls it first.
void EnsureReset();

}  // namespace kvs::standin::kvtyp
