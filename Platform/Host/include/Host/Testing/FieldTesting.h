// Test control of host fields: the value an evaluation gives.
#pragma once

#include <Host/AcValue.h>

#include <string>

namespace kvs::testing::host {

// From now to the end of the test, evaluating a field whose code is exactly code gives value (a later
// call for the same code replaces it). A failing evaluation is armed with the fault point
// "host.field.evaluate" (keyed by the code in UTF-8).
KVS_HOST_API void setFieldValue(const std::u16string& code, const AcValue& value);

}  // namespace kvs::testing::host
