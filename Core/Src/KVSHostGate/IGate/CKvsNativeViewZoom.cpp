// CKvsNativeView: zooming and making objects and bounds visible in the current viewport.
#include "IGate/CKvsNativeView.h"

#include "Styles/StyleTables.h"

#include <KvsDebug.h>
#include <KvTyp/KvTyp.h>
#include <IKvObjects.h>

#include <Host/AcAp.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <Host/AcGs.h>

#include <cmath>

namespace {

using IKvDbEntityPtr = MComQIPtr<IKvDbEntity, &IID_IKvDbEntity>;

// True for a size the host takes for a view: finite and above 0.
bool UsableSize(double size) { return std::isfinite(size) && size > 0.0; }

// The working drawing's "*Active" record, open for write; null when it does not open.
AcDbViewportTableRecord* OpenActiveRecord(AcDbDatabase* pBase) {
  AcDbViewportTable* pVT = nullptr;
  if (pBase->getViewportTable(pVT, AcDb::kForRead) != Acad::eOk) return nullptr;
  AcDbViewportTableRecord* pVTR = nullptr;
  if (pVT->getAt(u"*Active", pVTR, AcDb::kForWrite) != Acad::eOk) pVTR = nullptr;
  pVT->close();
  return pVTR;
}

// The current viewport entity of paper space, open for write; null when there is none.
AcDbViewport* OpenCurrentViewport() {
  AcDbViewport* pVP = nullptr;
  if (acdbOpenObject(pVP, acedGetCurViewportObjectId(), AcDb::kForWrite) != Acad::eOk) return nullptr;
  return pVP;
}

// Model-space zoom of "*Active" between the exchanges with the live viewports: its height and width
// divided by the scale, then its centre put back after the second exchange.
HRESULT ZoomActiveRecord(AcDbDatabase* pBase, double rScale) {
  acedVports2VportTableRecords();
  AcDbViewportTableRecord* pVTR = OpenActiveRecord(pBase);
  RETERRIF(!pVTR, E_FAIL);
  const AcGePoint2d centre = pVTR->centerPoint();
  const double height = pVTR->height() / rScale;
  const double width = pVTR->width() / rScale;
  // Both sizes are checked before either is set, so a refused one changes nothing.
  const bool usable = UsableSize(height) && UsableSize(width);
  if (usable) {
    (void)pVTR->setHeight(height);  // both checked above
    (void)pVTR->setWidth(width);
  }
  pVTR->close();
  RETERRIF(!usable, E_FAIL);
  acedVportTableRecords2Vports();

  acedVports2VportTableRecords();
  pVTR = OpenActiveRecord(pBase);
  RETERRIF(!pVTR, E_FAIL);
  (void)pVTR->setCenterPoint(centre);  // the record's own centre
  pVTR->close();
  acedVportTableRecords2Vports();
  return S_OK;
}

}  // namespace

HRESULT CKvsNativeView::makeObjectVisible(const kvsWorkID& id, double factor) {
  KvsArray<kvsWorkID> ids;
  try {
    ids.Add(id);
  } catch (KvsThrowCode code) {
    return code;
  }
  return makeObjectsVisible(ids, factor);
}

HRESULT CKvsNativeView::makeObjectsVisible(const KvsArray<kvsWorkID>& ids, double factor) {
  kvsBoundBlock merged;
  bool any = false;
  for (int i = 0; gpKvObjManager && i < ids.GetSize(); ++i) {
    IKvObject* object = nullptr;
    if (gpKvObjManager->GetObjectByID(ids[i], &object) != S_OK || !object) continue;
    IKvDbEntityPtr entity(object);
    object->Release();
    kvsBoundBlock bound;
    if (!entity || FAILED(entity->getBoundingBox(bound))) continue;
    merged.extend(bound);
    any = true;
  }
  if (!any) return E_FAIL;
  return makeBoundVisible(merged, factor);
}

HRESULT CKvsNativeView::makeBoundVisible(const kvsBoundBlock& bound, double factor) {
  KvGePoint3d minPoint, maxPoint;
  bound.getMinMaxPoints(minPoint, maxPoint);
  const AcGePoint2d centre((minPoint.x + maxPoint.x) / 2.0, (minPoint.y + maxPoint.y) / 2.0);
  const double width = std::fabs(maxPoint.x - minPoint.x) / factor;
  const double height = std::fabs(maxPoint.y - minPoint.y) / factor;

  AcDbDatabase* pBase = KVS_WORKDB;
  RETERRIF(!pBase, E_FAIL);
  AcAxDocLock lock(pBase);
  RETERRIF(lock.lockStatus() != Acad::eOk && lock.lockStatus() != Acad::eNoDocument, E_FAIL);
  if (pBase->tilemode()) {
    AcDbViewTableRecord view;
    // A size the host refuses would leave the view's defaults in place: nothing is made current.
    const bool set = view.setTarget(AcGePoint3d(0.0, 0.0, 0.0)) == Acad::eOk &&
                     view.setCenterPoint(centre) == Acad::eOk && view.setWidth(width) == Acad::eOk &&
                     view.setHeight(height) == Acad::eOk;
    RETERRIF(!set, E_FAIL);
    RETERRIF(acedSetCurrentView(&view, nullptr) != Acad::eOk, E_FAIL);
    return S_OK;
  }
  AcDbViewport* pVP = OpenCurrentViewport();
  RETERRIF(!pVP, E_FAIL);
  const double viewHeight = width * pVP->height() / pVP->width();
  const bool set = UsableSize(viewHeight) && pVP->setViewCenter(centre) == Acad::eOk &&
                   pVP->setViewHeight(viewHeight) == Acad::eOk;
  pVP->close();
  RETERRIF(!set, E_FAIL);
  return S_OK;
}

HRESULT CKvsNativeView::zoom(double rScale) {
  RETERRIF(rScale < DEF_TOL, E_INVALIDARG);
  // NaN passes the comparison above; an infinite scale would shrink the view to nothing.
  RETERRIF(!std::isfinite(rScale), E_INVALIDARG);
  AcDbDatabase* pBase = KVS_WORKDB;
  RETERRIF(!pBase, E_FAIL);
  AcAxDocLock lock(pBase);
  RETERRIF(lock.lockStatus() != Acad::eOk && lock.lockStatus() != Acad::eNoDocument, E_FAIL);
  if (pBase->tilemode()) {
    acedUpdateDisplayPause(true);
    const HRESULT hr = ZoomActiveRecord(pBase, rScale);
    acedUpdateDisplayPause(false);
    return hr;
  }
  AcDbViewport* pVP = OpenCurrentViewport();
  RETERRIF(!pVP, E_FAIL);
  const double viewHeight = pVP->viewHeight() / rScale;
  const bool set = UsableSize(viewHeight) && pVP->setViewHeight(viewHeight) == Acad::eOk;
  pVP->close();
  RETERRIF(!set, E_FAIL);
  return S_OK;
}
