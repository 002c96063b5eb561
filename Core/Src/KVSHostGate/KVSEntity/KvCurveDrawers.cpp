// Triangles and curves.
#include "KVSEntity/KvDrawers.h"

void KvDrawTriangle(const kvsTriangle&, AcGiCommonDraw*, bool) {}
void KvDrawCircArc(const KvGeCircArc3d&, AcGiCommonDraw*) {}
void KvDrawEllipticalArc(const KvGeEllipArc3d&, AcGiCommonDraw*) {}
void KvDrawSpline(const KvGeNurbCurve3d&, AcGiCommonDraw*) {}
void KvDrawCurve(const KvGeCurve3d*, AcGiCommonDraw*) {}
