// Test control of the host's support path.
#pragma once

#include <Host/AcSupportPath.h>

#include <string>

namespace kvs::testing::host {

// The support path readSupportPath answers ("folder;folder"); empty at the start of each test.
KVS_HOST_API void setSupportPath(std::u16string path);

}  // namespace kvs::testing::host
