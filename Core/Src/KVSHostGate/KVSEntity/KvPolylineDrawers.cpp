// Thin and wide polylines and filled contours.
#include "KVSEntity/KvDrawers.h"

void KvDrawPolyline(const kvsPline3d&, AcGiCommonDraw*, DWORD&, bool) {}
void KvDrawFilledContour(const kvsPline3d&, AcGiCommonDraw*) {}
