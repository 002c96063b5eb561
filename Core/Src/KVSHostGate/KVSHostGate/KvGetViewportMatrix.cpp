// The model-to-paper transform of a host viewport.
#include "KVSHostGate/KvGetViewportMatrix.h"

#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"

#include <Host/AcDbViewport.h>

namespace {

// Sends each request for a viewport's transform through one swappable pointer, which returns to
// the default body when null is installed.
KvGetViewportMatrixHook gViewportMatrix = &KvGetViewportMatrixDefault;

}  // namespace

void KvGetViewportMatrix(const AcDbObjectId& viewportId, AcGeMatrix3d& matrix) {
  gViewportMatrix(viewportId, matrix);
}

void KvGetViewportMatrixDefault(const AcDbObjectId& viewportId, AcGeMatrix3d& matrix) {
  AcDbEntity* entity = nullptr;
  if (FAILED(OpenObject(entity, viewportId, AcDb::kForRead))) return;
  // An entity of another class also leaves matrix as the caller passed it, so initialise it
  // beforehand; the entity is still closed below.
  if (const AcDbViewport* viewport = AcDbViewport::cast(entity)) matrix = viewport->kvsModelToPaper();
  CloseObject(entity);
}

KvGetViewportMatrixHook SetKvGetViewportMatrixHook(KvGetViewportMatrixHook hook) {
  const KvGetViewportMatrixHook previous = gViewportMatrix;
  gViewportMatrix = hook ? hook : &KvGetViewportMatrixDefault;
  return previous;
}
