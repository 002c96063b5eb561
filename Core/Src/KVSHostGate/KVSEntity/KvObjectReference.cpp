// Object reference items of the geometry-list renderer.
#include "KVSEntity/KvObjectReference.h"

void KvDrawObjectReference(AcGiCommonDraw*, const kvsObjGeomRef&, DWORD, KVS_STANDARD, KvHatchCache**, AcDbEntity*,
                           AcDbDatabase*, const KvsEntityGeometry*, double) {}
