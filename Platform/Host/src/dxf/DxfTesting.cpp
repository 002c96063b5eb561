// The DXF check: a DXF file the host wrote, opened and audited by Debian's python3-ezdxf.
#include <Host/Testing/DxfTesting.h>

#include <Windows/Testing/Programs.h>

#include <sstream>

namespace kvs::testing::host {

DxfCheck checkDxfFile(const std::filesystem::path& file) {
  const ProgramRun run = runProgram("/usr/bin/python3", {KVS_DXF_CHECK_SCRIPT, file.string()});
  DxfCheck check;
  check.passed = run.exitCode == 0;
  std::istringstream output(run.output);
  for (std::string line; std::getline(output, line);) check.lines.push_back(line);
  check.report = "dxf check of " + file.string() + (run.started ? "" : ": /usr/bin/python3 did not start") +
                 ", exit " + std::to_string(run.exitCode) + "\n" + run.output + run.errors;
  return check;
}

}  // namespace kvs::testing::host
