// A host 3D solid drawn into a platform image: triangle meshes of its faces and polylines of its edges,
// with, on request, each face's exact surface and each edge's exact curve.
#pragma once

#include <KVSTypes.h>
#include <Windows/Types.h>

class AcDb3dSolid;
class CxImage;

// The body's drawToImage over its solid (flags and deviation as the body operation takes them); the
// capture carries the body's id.
HRESULT KvDrawSolidToImage(const kvsWorkID& bodyId, const AcDb3dSolid* solid, CxImage* image, DWORD flags,
                           double deviation);
