// Meshes and 3D images.
#include "KVSEntity/KvDrawers.h"

void KvDrawMesh(const kvsMesh&, AcGiCommonDraw*, AcDbDatabase*) {}
void KvDraw3dImage(const KvsEntityGeometry&, AcGiCommonDraw*, AcDbDatabase*, AcDbEntity*, bool) {}
