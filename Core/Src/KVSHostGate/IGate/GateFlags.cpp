// The gate's module-wide switches.
#include "IGate/GateFlags.h"

#include <KT/KT.h>

// Holds the gate's shared switches with their load-time values; the two Read functions replace
// theirs from the profile, where any nonzero number means on.
bool gbPlatformCommandRuns = false;
bool gbForcedDraw = false;
bool gbDrawingEnabled = true;
unsigned char gCanRefreshDisplay = 1;
bool gbUseTransactionForOpen = false;
bool gbVerbose = false;
KvsEditRequest DirectEditTarget;

void ReadUseTransactionForOpen() {
  gbUseTransactionForOpen = KtGetProfileInt(u"HostGate", u"UseTransactionForOpen", 0) != 0;
}

void ReadVerbose() { gbVerbose = KtGetProfileInt(u"HostGate", u"Verbose", 0) != 0; }
