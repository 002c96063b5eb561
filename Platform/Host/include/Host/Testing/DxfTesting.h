// The DXF check: a DXF file the host wrote, opened and audited by Debian's python3-ezdxf. Never
// included by the system's own code.
#pragma once

#include <Host/AcBase.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kvs::testing::host {

// What the check made of a file.
struct DxfCheck {
  bool passed = false;             // ezdxf read it, its audit found nothing and every check held
  std::vector<std::string> lines;  // what the check printed, one fact a line ("layer 0", "entity LINE ...")
  std::string report;              // how the run ended and all it printed, for a failure message
};

// Runs the check script (Platform/Host/tests/dxfcheck.py) on the file with /usr/bin/python3, by
// argument vector. A missing interpreter or ezdxf module is a failed check, never a skipped one.
KVS_HOST_API DxfCheck checkDxfFile(const std::filesystem::path& file);

}  // namespace kvs::testing::host
