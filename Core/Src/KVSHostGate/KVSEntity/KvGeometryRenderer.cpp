// The geometry-list renderer.
#include "KVSEntity/KvGeometryRenderer.h"

#include "KVSEntity/KvObjectReference.h"

void drawEntityGeometry(AcGiCommonDraw*, const kvsGeomEntArray&, DWORD, KVS_STANDARD, const KvsArray<KvElementOverride>*,
                        KvHatchCache**, AcDbEntity*, AcDbDatabase*, const KvsEntityGeometry*, double) {}
