// The advanced hover: candidates of the picked paths offered to the sink in turn.
#include <EntityMonitor/CUniEntityMonitor.h>

void CUniEntityMonitor::AdvancedHover(const AcEdInputPoint& /*input*/, AcEdInputPointMonitorResult& /*output*/) {}
