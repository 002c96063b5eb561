// The gate's module-wide switches.
#include "IGate/GateFlags.h"

#include <KT/KT.h>

bool gbPlatformCommandRuns = false;
bool gbForcedDraw = false;
bool gbDrawingEnabled = true;
bool gbUseTransactionForOpen = false;

void ReadUseTransactionForOpen() {
  gbUseTransactionForOpen = KtGetProfileInt(u"HostGate", u"UseTransactionForOpen", 0) != 0;
}
