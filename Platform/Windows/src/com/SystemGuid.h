// The system GUID generator behind CoCreateGuid in programs.
#pragma once

#include <Windows/Types.h>

namespace kvs::standin {

// A random (version 4) GUID from the system's generator, its fields read from the big-endian bytes
// so that the text form shows the generator's bytes in order.
GUID NewSystemGuid();

}  // namespace kvs::standin
