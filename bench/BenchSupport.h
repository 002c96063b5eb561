// What the benchmarks share: a scratch folder per run and a program runner.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kvs::bench {

// The folder "<temp>/<prefix>-<pid>" of this run for one benchmark file (the caller makes it); every
// such folder is removed when the benchmark binary ends.
const std::filesystem::path& BenchFolder(const char* prefix);

// Runs a program (absolute path first) with its standard output discarded; its exit code, or -1 when it
// could not be started or did not end by itself.
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace kvs::bench
