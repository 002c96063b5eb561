// CKvsNativeView: life, the world <-> device transforms, the aperture size, the window and the
// contrasting colour.
#include "IGate/CKvsNativeView.h"

#include "GraphicsManager/KvGraphicsContainerManager.h"
#include "GateUtils/RealToInt.h"
#include "GateUtils/WorldSizes.h"
#include "IGate/CurrentGraphicsView.h"
#include "Styles/KvGetSysVarInt.h"
#include "Styles/StyleTables.h"

#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <Host/AcAp.h>
#include <Host/AcGs.h>

#include <cmath>
#include <cstdint>

std::int32_t KvRoundToDevice(double value) { return KvRealToInt32(std::floor(value + 0.5)); }

namespace {

// The world point the host gives for a device point of viewport 0.
bool DeviceToWorld(int x, int y, KvGePoint3d& world) {
  ads_point point = {0.0, 0.0, 0.0};
  if (!acedCoordFromPixelToWorld(0, CPoint(x, y), point)) return false;
  world = KvGePoint3d(point[0], point[1], point[2]);
  return true;
}

}  // namespace

CKvsNativeView::~CKvsNativeView() {
  if (m_itemId != 0 && gpKvGraphicsContainerManager) gpKvGraphicsContainerManager->RemoveItem(m_itemId);
}

HRESULT CKvsNativeView::getWorldToDC(KvGeMatrix3d& matrix) {
  AcGsView* pGsV = KvGetCurrentGraphicsView();
  if (!pGsV) {
    // From the host's own mapping: device y runs downwards, 100 pixels span |p1.y - p0.y| world units.
    KvGePoint3d p0, p1;
    RETERRIF(!DeviceToWorld(0, 0, p0) || !DeviceToWorld(100, 100, p1), E_FAIL);
    const double scale = 100.0 / std::fabs(p1.y - p0.y);
    // A mapping that collapses the device's y gives no usable matrix.
    RETERRIF(!std::isfinite(scale), E_FAIL);
    KvGeMatrix3d mirror;
    mirror(1, 1) = -1.0;
    mirror(2, 2) = -1.0;
    matrix = mirror * KvGeMatrix3d::scaling(scale) * KvGeMatrix3d::translation(KvGeVector3d(-p0.x, -p0.y, 0.0));
    return S_OK;
  }
  if (getViewRenderMode() == 1) {
    // 2D wireframe: the device's own axes, as the host maps them, made the world's.
    KvGePoint3d o, a, b;
    RETERRIF(!DeviceToWorld(0, 0, o) || !DeviceToWorld(1, 0, a) || !DeviceToWorld(0, 1, b), E_FAIL);
    const KvGeVector3d x = a - o;
    const KvGeVector3d y = b - o;
    KvGeMatrix3d deviceToWorld;
    deviceToWorld.setCoordSystem(o, x, y, x.crossProduct(y));
    RETERRIF(!deviceToWorld.inverse(matrix, KvGeContext::gTol.equalPoint()), E_FAIL);
    return S_OK;
  }
  KvGeMatrix3d projection = ac2kv(pGsV->projectionMatrix());
  projection(2, 2) = 1.0;
  matrix = ac2kv(pGsV->screenMatrix()) * projection * ac2kv(pGsV->viewingMatrix());
  return S_OK;
}

HRESULT CKvsNativeView::tfmW2DC(const KvGePoint3d& world, POINT& device) {
  KvGeMatrix3d worldToDevice;
  const HRESULT hr = getWorldToDC(worldToDevice);
  if (FAILED(hr)) return hr;
  KvGePoint3d point = world;
  point.transformBy(worldToDevice);
  device.x = KvRoundToDevice(point.x);
  device.y = KvRoundToDevice(point.y);
  return S_OK;
}

HRESULT CKvsNativeView::tfmDC2W(const POINT& device, KvGePoint3d& world) {
  KvGeMatrix3d deviceToWorld;
  const HRESULT hr = getDCToWorld(deviceToWorld);
  if (FAILED(hr)) return hr;
  world = KvGePoint3d(device.x, device.y, 0.0);
  world.transformBy(deviceToWorld);
  return S_OK;
}

HRESULT CKvsNativeView::getDCToWorld(KvGeMatrix3d& matrix) {
  KvGeMatrix3d tfm_DC2Wld_mm;
  ERRRET2(getWorldToDC(tfm_DC2Wld_mm));
  // A singular matrix has no inverse to give.
  RETERRIF(!tfm_DC2Wld_mm.inverse(matrix, KvGeContext::gTol.equalPoint()), E_FAIL);
  return S_OK;
}

double CKvsNativeView::getApertureSize(const KvGePoint3d& point) { return GetApertureWorldSize(kv2ac(point)); }

HWND CKvsNativeView::getViewHWND() { return adsw_acadDocWnd(); }

COLORREF CKvsNativeView::getBlackWhiteColor() {
  AcColorSettings colours;
  if (!acedGetCurrentColors(&colours)) return 0;
  AcDbDatabase* pDb = KVS_WORKDB;
  const bool paperSpace = pDb && !pDb->tilemode() && KvGetSysVarInt(u"CVPORT") == 1;
  return ~(paperSpace ? colours.dwGfxLayoutBkColor : colours.dwGfxModelBkColor) & 0x00FFFFFF;
}

HRESULT CKvsNativeView::setViewRenderMode(std::int32_t /*mode*/) { RETERR(E_NOTIMPL); }
