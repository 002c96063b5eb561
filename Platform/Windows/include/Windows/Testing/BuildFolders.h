// Folders of the build tree that tests write to for a person to look at. Never included by the
// system's own code.
#pragma once

#include <Windows/Types.h>

#include <filesystem>

namespace kvs::testing {

// The build tree's pictures folder (<build>/pictures, which may not exist yet), set by the test main
// before the tests run; empty outside test binaries. Unlike the scratch folder it outlives the test: no test
// reads what is written there.
KVS_WINDOWS_API const std::filesystem::path& picturesFolder();
KVS_WINDOWS_API void setPicturesFolder(const std::filesystem::path& folder);

}  // namespace kvs::testing
