// The demo platform commands of kvsplatform, added through the platform context's add-command.
#pragma once

#include <Windows/Types.h>

#include <cstdint>
#include <string>

namespace kvs::standin::platform {

// Adds every demo command through gpKvContext->AddCommand; S_OK when all were accepted, else the
// first failure (the later commands are still offered).
HRESULT AddDemoCommands();

// The blob's bytes as printable text: printable ASCII as it is, a backslash doubled, every other byte
// as \xNN; cut after maxBytes bytes with the total count appended.
std::u16string PrintableBytes(const BYTE* data, std::int32_t size, std::int32_t maxBytes);

}  // namespace kvs::standin::platform
