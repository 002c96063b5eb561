// The standard hover: one entity path under the cursor, its geometry, the sink and the highlight.
#include <EntityMonitor/CUniEntityMonitor.h>

void CUniEntityMonitor::StandardHover(const AcEdInputPoint& /*input*/, AcEdInputPointMonitorResult& /*output*/) {}
