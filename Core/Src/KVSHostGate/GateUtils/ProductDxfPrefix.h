// The product's prefix of DXF class names, decided once for the life of the module.
#pragma once

#include <Windows/Types.h>

#include <string>

// The prefix: empty with context flag bit 27, "tkvl" for product 2, "RoVe" for products 8 and 32, else
// "kvs". Chosen on the first call and kept.
const std::u16string& ProductDxfPrefix();

namespace kvs::gate {
// Forgets the decided prefix (tests only: each row of a table decides afresh).
void ResetProductDxfPrefix();
}  // namespace kvs::gate
