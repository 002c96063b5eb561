// The module's one static tab manager.
#include "Palette/CAcadTabManager.h"

CAcadTabManager gAcadTabManager;
