// Shells, the boundary-edge shell and the background colour.
#include "KVSEntity/KvDrawers.h"

namespace {
bool gShellEmitted = false;
}  // namespace

void KvShellMarkDrawn(AcGiCommonDraw* draw, Adesk::UInt32 vertexCount, const AcGePoint3d* vertices,
                      Adesk::UInt32 faceListSize, const Adesk::Int32* faceList, const AcGiEdgeData* edgeData,
                      const AcGiFaceData* faceData, const AcGiVertexData* vertexData, const resbuf* extra,
                      bool autoNormals) {
  gShellEmitted = true;
  draw->rawGeometry()->shell(vertexCount, vertices, faceListSize, faceList, edgeData, faceData, vertexData, extra,
                             autoNormals);
}
bool KvShellEmitted() { return gShellEmitted; }
void KvClearShellEmitted() { gShellEmitted = false; }
bool KvShellWithBoundaryEdges(const AcGePoint3dArray&, const AcArray<Adesk::Int32>&, AcGiCommonDraw*,
                              const AcGiVertexData*) {
  return false;
}
void KvGetBackgroundColor(AcCmEntityColor&, bool) {}
void KvReleaseDrawerState() {}
