// The entities of referenced blocks.
#include "KVSEntity/KvDrawers.h"

void KvDrawBlockEntity(AcGiCommonDraw*, AcDbEntity*, AcDbEntity*, AcDbDatabase*) {}
