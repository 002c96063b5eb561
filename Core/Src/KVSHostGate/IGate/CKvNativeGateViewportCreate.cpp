// The native gate's viewport through a contour in the current layout (slot 34).
//
// Implementation notes: without a new outline the contour lies over an existing viewport: it is taken
// to sheet size through that viewport's scale and the user drags it into place (CVPContourMover);
// with a new outline the contour is the outline as it is and the view shows the model's extents.
#include <Host/AcDbLayout.h>
#include <Host/AcDbSymbolTables.h>
#include <Host/AcDbViewport.h>
#include <IKvEntityMonitor.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include <cmath>
#include <memory>
#include <string>

#include "EntCvt/CEntCvt.h"
#include "GateUtils/CurrentSpace.h"
#include "GateUtils/DrawingVariables.h"
#include "IGate/CKvNativeGate.h"
#include "IGate/CVPContourMover.h"
#include "IGate/ViewportContours.h"
#include "KVSHostGate/KvLayers.h"
#include "KVSHostGate/KvViewports.h"
#include "KVSHostGate/ModuleEntry.h"
#include "Managers/IdLinkMap.h"
#include "Resources/GateStrings.h"

namespace {

constexpr double kNoScale = 1e-4;
// The monitor's filter of a pick that takes a point only.
constexpr DWORD kPointOnly = 1;

bool PaperSpaceActive(AcDbDatabase* database) {
  int tilemode = 1, cvport = 2;
  return KvGetDrawingShort(database, u"TILEMODE", tilemode) && tilemode == 0 &&
         KvGetDrawingShort(database, u"CVPORT", cvport) && cvport == 1;
}

void RemoveOutline(MObjPtr<IKvPolyline, &IID_IKvPolyline>& pPoly) {
  if (pPoly.p && gpKvObjManager) gpKvObjManager->RemoveObject(pPoly.p->getWorkID());
}

// The new viewport (open for write) set up for its outline: the host's answer to each value, the first
// refusal ending the set-up.
Acad::ErrorStatus ConfigureViewport(AcDbViewport* pVP, bool newOutline, const AcGePoint3d& center,
                                    const AcGePoint2d& viewCenter, double scale, double W, double H,
                                    const AcDbObjectId& clipId) {
  Acad::ErrorStatus es = Acad::eOk;
  if (newOutline) {
    es = pVP->setCenterPoint(center);
    if (es == Acad::eOk) es = pVP->setViewCenter(viewCenter);
    if (es == Acad::eOk) es = pVP->setStandardScale(AcDbViewport::kScaleToFit);
  } else {
    es = pVP->setHeight(scale * H);
    if (es == Acad::eOk) es = pVP->setWidth(scale * W);
    if (es == Acad::eOk) es = pVP->setCenterPoint(center);
    if (es == Acad::eOk) es = pVP->setCustomScale(scale);
    if (es == Acad::eOk) es = pVP->setViewCenter(viewCenter);
  }
  if (es == Acad::eOk) es = pVP->setNonRectClipEntityId(clipId);
  if (es != Acad::eOk) return es;
  pVP->setNonRectClipOn();
  if (!newOutline) pVP->setLocked();
  pVP->setOn();
  return Acad::eOk;
}

// The centre of the union of the model-space entities' extents (those with extents).
AcGePoint3d ModelExtentsCenter(AcDbDatabase* database) {
  AcDbExtents all;
  bool any = false;
  AcDbBlockTableRecord* space = nullptr;
  if (acdbOpenObject(space, database->modelSpaceId(), AcDb::kForRead) != Acad::eOk || !space) return {};
  AcDbBlockTableRecordIterator* raw = nullptr;
  if (space->newIterator(raw) == Acad::eOk && raw) {
    const std::unique_ptr<AcDbBlockTableRecordIterator> iterator(raw);
    for (; !iterator->done(); iterator->step()) {
      AcDbEntity* entity = nullptr;
      if (iterator->getEntity(entity, AcDb::kForRead) != Acad::eOk || !entity) continue;
      AcDbExtents extents;
      if (entity->getGeomExtents(extents) == Acad::eOk && extents.maxPoint().x >= extents.minPoint().x &&
          extents.maxPoint().y >= extents.minPoint().y) {
        all.addExt(extents);
        any = true;
      }
      entity->close();
    }
  }
  space->close();
  if (!any) return {};
  return all.minPoint() + (all.maxPoint() - all.minPoint()) * 0.5;
}

// The outline made from the contour, added to the current document and dragged into place by the
// user; the input's code when it fails or is cancelled (the outline removed again).
HRESULT PlaceOutline(const kvsPline3d& contour, const KvGePoint3d& center,
                     MObjPtr<IKvPolyline, &IID_IKvPolyline>& pPoly) {
  if (const HRESULT hr = KvMakeClipPolyline(contour, true, pPoly); FAILED(hr)) return hr;
  MObjPtr<IEntityMonitor> monitor;
  if (gpKvContext) monitor.Attach(gpKvContext->GetEntityMonitor());
  if (!monitor.p) {
    pPoly.Release();
    return E_FAIL;
  }
  if (const HRESULT hr = gpKvObjManager->AddObject(pPoly.p); FAILED(hr)) {
    pPoly.Release();
    return hr;
  }
  CVPContourMover mover;
  mover.m_pContour = pPoly.p;
  mover.m_lastPoint = KvGePoint3d(center.x, center.y, 0.0);
  monitor.p->SetOptions(&mover, nullptr);
  KvsArray<kvsWorkID> excluded;
  excluded.Add(pPoly.p->getWorkID());
  monitor.p->SetExcludedObjects(excluded);
  const std::u16string prompt =
      kvs::gate::LoadGateString(GetModuleInstance(), kvs::gate::IDS_SPECIFY_VIEW_CENTER);
  EM_Entity result;
  const HRESULT hr = monitor.p->PickEntity(prompt.c_str(), kPointOnly, result, 0, nullptr);
  if (hr == S_OK) mover.OnEntity(&result, nullptr);  // the picked point itself (no move when already there)
  monitor.p->SetOptions(nullptr, nullptr);
  if (hr != S_OK) {
    RemoveOutline(pPoly);
    MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> entity;
    if (pPoly.p->getDbEntity(entity).p) entity.p->update();
    pPoly.Release();
    return hr;
  }
  return S_OK;
}

}  // namespace

HRESULT CKvNativeGate::CreateViewport(kvsWorkID& id, const kvsPline3d& contour, double scale, bool newOutline,
                                      const WCHAR* layerName) {
  AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
  if (!database || !PaperSpaceActive(database)) return S_FALSE;
  const KvContourFrame frame = KvFrameOf(contour);
  const AcGePoint3d C = kv2ac(frame.center);
  double W = frame.width, H = frame.height;
  // Read as 1 like the refit does: a viewport of scale 0 (or below) has no size the host takes.
  if (scale < kNoScale) scale = 1.0;
  AcGePoint2d M;
  MObjPtr<IKvPolyline, &IID_IKvPolyline> pPoly;
  if (!gpKvObjManager) return E_FAIL;

  if (!newOutline) {
    AcDbLayoutManager* layouts = acdbHostApplicationServices()->layoutManager();
    AcDbObjectIdArray found;
    if (layouts) layouts->kvsViewportsAt(C, found);
    if (found.isEmpty()) {
      if (gpKvContext) {
        const std::u16string text =
            kvs::gate::LoadGateString(GetModuleInstance(), kvs::gate::IDS_VIEWPORT_NOT_FOUND);
        gpKvContext->ShowMessage(text.c_str(), KVS_MESSAGE_ERROR);
      }
      return E_FAIL;
    }
    AcDbViewport* source = nullptr;
    if (acdbOpenObject(source, found[0], AcDb::kForRead) != Acad::eOk || !source) return E_FAIL;
    AcGeMatrix3d toPaper;
    KvGetViewportMatrix(found[0], toPaper);
    const AcGePoint3d model = toPaper.inverse() * C;
    M = AcGePoint2d(model.x, model.y);
    const double sourceScale = source->customScale();
    source->close();
    if (!KvUsableCustomScale(sourceScale)) return E_FAIL;
    AcGeMatrix3d working = AcGeMatrix3d::scaling(1.0 / sourceScale, C);
    W /= sourceScale;
    H /= sourceScale;
    if (std::fabs(scale) > kNoScale) working = AcGeMatrix3d::scaling(scale, C) * working;
    kvsPline3d outline(contour);
    outline.transformBy(ac2kv(working));
    if (const HRESULT hr = PlaceOutline(outline, frame.center, pPoly); hr != S_OK) return hr;
  } else {
    if (const HRESULT hr = KvMakeClipPolyline(contour, true, pPoly); FAILED(hr)) return hr;
    if (const HRESULT hr = gpKvObjManager->AddObject(pPoly.p); FAILED(hr)) return hr;
    const AcGePoint3d center = ModelExtentsCenter(database);
    M = AcGePoint2d(center.x, center.y);
  }

  auto* pVP = new AcDbViewport;
  AcDbObjectId layerId;
  if (layerName && *layerName && SUCCEEDED(KvCreateLayer(layerName, &layerId, database)))
    (void)pVP->setLayer(layerId);  // the layer the database has just made
  AcDbObjectId idVP;
  if (AppendToCurrentSpaceLocked(pVP, idVP) != Acad::eOk) {
    delete pVP;
    RemoveOutline(pPoly);
    return E_FAIL;
  }
  id = gIdsManager.getKvsIdByAcadId(idVP, true);
  // A viewport that cannot be configured is no success: the caller has its id to remove it.
  RETERRIF(Acad::eOk != acdbOpenObject(pVP, idVP, AcDb::kForWrite), E_FAIL);
  const AcGePoint3d center = newOutline || !pPoly.p ? C : kv2ac(KvFrameOf(pPoly.p->getPolyline()).center);
  if (ConfigureViewport(pVP, newOutline, center, M, scale, W, H, KvHostIdOf(pPoly.p)) != Acad::eOk) {
    // A viewport the host will not take these values for is no viewport of the contour: both go.
    pVP->erase();
    pVP->close();
    RemoveOutline(pPoly);
    id = kvsWorkID();
    RETERR(E_FAIL);
  }
  pVP->close();
  return S_OK;
}
