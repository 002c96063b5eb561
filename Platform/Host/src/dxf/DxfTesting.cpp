// The DXF check: a DXF file the host wrote, opened and audited by Debian's python3-ezdxf.
#include <Host/Testing/DxfTesting.h>

#include "CheckScriptRun.h"

namespace kvs::testing::host {

DxfCheck checkDxfFile(const std::filesystem::path& file) {
  return kvs::standin::host::RunCheckScript<DxfCheck>("dxf check", file, {KVS_DXF_CHECK_SCRIPT, file.string()});
}

}  // namespace kvs::testing::host
