// The outside checks of the host's test support: a check script run by Debian's interpreter, by
// argument vector, and what it printed.
#pragma once

#include <Windows/Testing/Programs.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace kvs::standin::host {

// Runs /usr/bin/python3 with the arguments (the script first) on file; Check has passed (exit 0), the
// printed lines and a report for failure messages ("<what> of <file>", how the run ended, all output).
template <class Check>
Check RunCheckScript(const char* what, const std::filesystem::path& file, const std::vector<std::string>& arguments) {
  const kvs::testing::ProgramRun run = kvs::testing::runProgram("/usr/bin/python3", arguments);
  Check check;
  check.passed = run.exitCode == 0;
  std::istringstream output(run.output);
  for (std::string line; std::getline(output, line);) check.lines.push_back(line);
  check.report = std::string(what) + " of " + file.string() +
                 (run.started ? "" : ": /usr/bin/python3 did not start") + ", exit " +
                 std::to_string(run.exitCode) + "\n" + run.output + run.errors;
  return check;
}

}  // namespace kvs::standin::host
