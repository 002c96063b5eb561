// The DXF check: a DXF file the host wrote, opened and audited by Debian's python3-ezdxf. Never
// included by the system's own code.
#pragma once

#include <Host/AcBase.h>
#include <Host/AcDbFiler.h>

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

// Writes one kept group to a filer as it was written (its type, precision and 2D form), so a test
// copies, cuts or edits a record group by group.
KVS_HOST_API void writeDxfItem(AcDbDxfFiler& to, const AcDbMemoryDxfFiler::Item& item);

}  // namespace kvs::testing::host
