// CKvsNativeView: the camera of the current graphics view.
#include "IGate/CKvsNativeView.h"

#include "IGate/CurrentGraphicsView.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcGs.h>

// Reads and sets the camera of the current graphics view, looked up afresh on each call. Zoom is
// passed as world units per device pixel, so both methods convert through the viewport's pixel
// width.
HRESULT CKvsNativeView::getCamera(KvGePoint3d& position, KvGePoint3d& target, KvGeVector3d& up, bool& perspective,
                                  double& unitWidth) {
  // Set before the lookup, so both hold defined values even when no view is found; position,
  // target and up then stay untouched.
  perspective = false;
  unitWidth = 1.0;
  AcGsView* pGsV = KvGetCurrentGraphicsView();
  RETWARNIF(!pGsV, E_FAIL);
  position = ac2kv(pGsV->position());
  target = ac2kv(pGsV->target());
  up = ac2kv(pGsV->upVector());
  perspective = pGsV->isPerspective();
  if (perspective) {
    unitWidth = 0.0;
  } else {
    AcGsDCRect rect;
    pGsV->getViewport(rect);
    // A field 200 units wide over 800 pixels gives 0.25; setCamera multiplies by the pixel width
    // to get 200 back.
    unitWidth = pGsV->fieldWidth() / static_cast<double>(rect.m_max.x - rect.m_min.x);
  }
  return S_OK;
}

HRESULT CKvsNativeView::setCamera(const KvGePoint3d& position, const KvGePoint3d& target, const KvGeVector3d& up,
                                  bool perspective, double unitWidth) {
  if (perspective) return E_NOTIMPL;
  AcGsView* pGsV = KvGetCurrentGraphicsView();
  RETWARNIF(!pGsV, E_FAIL);
  AcGsDCRect rect;
  pGsV->getViewport(rect);
  pGsV->setView(kv2ac(position), kv2ac(target), kv2ac(up), static_cast<double>(rect.m_max.x - rect.m_min.x) * unitWidth,
                static_cast<double>(rect.m_min.y - rect.m_max.y) * unitWidth, AcGsView::kParallel);
  return S_OK;
}
