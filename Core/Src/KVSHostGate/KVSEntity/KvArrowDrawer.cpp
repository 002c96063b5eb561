// Arrowheads.
#include "KVSEntity/KvDrawers.h"

bool KvDrawArrow(const kvsArrow&, AcGiCommonDraw*, AcDbDatabase*, KVS_STANDARD) { return false; }
