// The native gate's viewports in sheet documents and their refit (slots 35 and 36).
//
// Implementation notes: the clip boundary of a viewport is a platform polyline object whose host entity
// (a lightweight polyline) the viewport clips by. A refit of an extended viewport takes the view of the
// viewport its contour lies over; a plain viewport only scales about its centre and reshapes its clip.
#include <Host/AcDbLayout.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbViewport.h>
#include <IKvDocuments.h>
#include <IKvExtViewport.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypObjDocuments.h>
#include <KvsDebug.h>
#include <KvsHostBridge.h>

#include "Documents/CKvDocument.h"
#include "EntCvt/CEntCvt.h"
#include "EntCvt/CEntCvtFillers.h"
#include "IGate/CKvNativeGate.h"
#include "IGate/ViewportContours.h"
#include "KVSHostGate/KvViewports.h"
#include "Managers/IdLinkMap.h"

namespace {

constexpr double kNoScale = 1e-4;

// The clip entity of the viewport, opened for write: a lightweight polyline takes the contour's shape
// (when given), then any entity is transformed (when a matrix is given). E_FAIL (logged) when the host
// refuses the shape or the matrix; a clip that cannot be opened is left alone.
HRESULT ReshapeClip(const AcDbObjectId& clipId, const kvsPline3d* contour, const AcGeMatrix3d* matrix) {
  AcDbEntity* clip = nullptr;
  if (clipId.isNull() || acdbOpenObject(clip, clipId, AcDb::kForWrite) != Acad::eOk || !clip) return S_OK;
  bool taken = true;
  if (contour)
    if (auto* polyline = AcDbPolyline::cast(clip)) taken = SUCCEEDED(kvs::gate::FillPolyline(polyline, *contour));
  if (taken && matrix) taken = clip->transformBy(*matrix) == Acad::eOk;
  clip->close();
  RETERRIF(!taken, E_FAIL);
  return S_OK;
}

// The sizes, scale and centres of a viewport, to put back when the host refuses a new one.
struct ViewportFit {
  double height = 0.0;
  double width = 0.0;
  double customScale = 0.0;
  AcGePoint3d centerPoint;
  AcGePoint2d viewCenter;

  static ViewportFit Of(const AcDbViewport& viewport) {
    return {viewport.height(), viewport.width(), viewport.customScale(), viewport.centerPoint(),
            viewport.viewCenter()};
  }
  // Values the viewport held: the host takes them back.
  void Restore(AcDbViewport& viewport) const {
    (void)viewport.setHeight(height);
    (void)viewport.setWidth(width);
    (void)viewport.setCustomScale(customScale);
    (void)viewport.setCenterPoint(centerPoint);
    (void)viewport.setViewCenter(viewCenter);
  }
};

HRESULT RefreshExtendedViewport(const kvsWorkID& id, double scale) {
  MObjPtr<IKvObject> object;
  gpKvObjManager->GetObjectByID(id, &object.p);
  MComQIPtr<IKvExtViewport, &CLSID_KvExtViewport> pEV;
  if (object.p) KvsQueryInterface(object.p, CLSID_KvExtViewport, pEV);
  RETERRIF(!pEV, E_FAIL);
  kvsPline3d contour;
  RETERRIF(!pEV->getContour(contour), E_FAIL);

  const KvContourFrame frame = KvFrameOf(contour);
  kvsWorkID viewportWorkId;
  pEV->getViewportId(viewportWorkId);
  const AcDbObjectId idVP =
      viewportWorkId.isNull() ? AcDbObjectId() : gIdsManager.getIdByKvsId(viewportWorkId);

  AcDbLayoutManager* layouts = acdbHostApplicationServices()->layoutManager();
  AcDbObjectIdArray found;
  if (!layouts || layouts->kvsViewportsAt(kv2ac(frame.center), found) != Acad::eOk) return E_FAIL;
  AcDbObjectId idVPSource;
  for (int i = found.length() - 1; i >= 0 && idVPSource.isNull(); --i)
    if (found[i] != idVP) idVPSource = found[i];

  AcDbViewport* pVP = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pVP, idVPSource, AcDb::kForRead), E_FAIL);
  const double sourceScale = pVP->customScale();
  pVP->close();
  RETERRIF(!KvUsableCustomScale(sourceScale), E_FAIL);
  AcGeMatrix3d toPaper;
  KvGetViewportMatrix(idVPSource, toPaper);
  const AcGePoint3d model = toPaper.inverse() * kv2ac(frame.center);
  if (scale < kNoScale) scale = 1.0;
  const double factor = scale / sourceScale;
  contour.transformBy(KvGeMatrix3d::scaling(factor, frame.center));

  RETERRIF(Acad::eOk != acdbOpenObject(pVP, idVP, AcDb::kForWrite), E_FAIL);
  contour.transformBy(KvGeMatrix3d::translation(ac2kv(pVP->centerPoint()) - frame.center));
  // A size, scale or centre the host refuses (flat, not finite) puts the old ones back and leaves the clip.
  const ViewportFit old = ViewportFit::Of(*pVP);
  const bool refit = pVP->setHeight(frame.height * factor) == Acad::eOk &&
                     pVP->setWidth(frame.width * factor) == Acad::eOk && pVP->setCustomScale(scale) == Acad::eOk &&
                     pVP->setCenterPoint(kv2ac(KvFrameOf(contour).center)) == Acad::eOk &&
                     pVP->setViewCenter(AcGePoint2d(model.x, model.y)) == Acad::eOk;
  if (!refit) old.Restore(*pVP);
  const AcDbObjectId clipId = pVP->nonRectClipEntityId();
  pVP->close();
  RETERRIF(!refit, E_FAIL);
  if (const HRESULT hr = ReshapeClip(clipId, &contour, nullptr); FAILED(hr)) return hr;
  KvMarkViewportChanged(id);
  return S_OK;
}

HRESULT RefreshPlainViewport(const kvsWorkID& id, double scale, const kvsPline3d* contour) {
  AcDbViewport* pVP = nullptr;
  if (acdbOpenObject(pVP, gIdsManager.getIdByKvsId(id), AcDb::kForWrite) != Acad::eOk || !pVP) return E_FAIL;
  AcGeMatrix3d scaling;
  const bool scaled = scale > 0.0;
  bool refit = true;
  if (scaled) {
    // A size the host refuses (an infinite scale) puts the old ones back and leaves the clip.
    const ViewportFit old = ViewportFit::Of(*pVP);
    scaling.setToScaling(scale, pVP->centerPoint());
    refit = pVP->setHeight(pVP->height() * scale) == Acad::eOk && pVP->setWidth(pVP->width() * scale) == Acad::eOk;
    if (!refit) old.Restore(*pVP);
  }
  const AcDbObjectId clipId = pVP->nonRectClipEntityId();
  pVP->close();
  RETERRIF(!refit, E_FAIL);
  if (const HRESULT hr = ReshapeClip(clipId, contour, scaled ? &scaling : nullptr); FAILED(hr)) return hr;
  KvMarkViewportChanged(id);
  return S_OK;
}

}  // namespace

HRESULT CKvNativeGate::CreateViewportContour(const kvsPline3d& contour, const KvGePoint2d& modelPoint,
                                             double scale, kvsWorkID* id, IKvDocument* document) {
  IKvDocumentPtr pDoc;
  if (document)
    pDoc = document;
  else if (gpKvDocManager)
    pDoc = gpKvDocManager->GetCurrentDocument();
  RETERRIF(!pDoc.p, E_FAIL);
  if (!pDoc.p->isSub()) {
    IKvDocumentPtr space;
    if (FAILED(pDoc.p->getCurrentSpace(space))) space = nullptr;
    pDoc = space;
  }
  RETERRIF(!pDoc.p || pDoc.p->isModel(), E_FAIL);
  CKvDocument* sheet = AsDocument(pDoc.p);
  RETERRIF(!sheet || !gpKvObjManager, E_FAIL);

  const KvContourFrame frame = KvFrameOf(contour);
  MObjPtr<IKvPolyline, &IID_IKvPolyline> pPoly;
  if (const HRESULT hr = KvMakeClipPolyline(contour, false, pPoly); FAILED(hr)) return hr;
  IKvObjDocumentAdd* documentAdd = KvObjDocumentAdd(gpKvObjManager);
  if (const HRESULT hr = documentAdd ? documentAdd->addToDocument(pPoly, pDoc) : E_NOINTERFACE; FAILED(hr)) {
    ReportError(hr, u"ERRRET2 marco, expr:gpKvObjManager->addToDocument(pPoly, pDoc) ", __FILE__, __LINE__);
    return hr;
  }

  auto* pVP = new AcDbViewport;
  AcDbObjectId idVP;
  if (!AddToSpace(pVP, idVP, sheet->tableRecordId())) {
    delete pVP;
    gpKvObjManager->RemoveObject(pPoly.p->getWorkID());
    ERRRET(E_FAIL);
  }
  Acad::ErrorStatus es = pVP->setWidth(frame.width);
  if (es == Acad::eOk) es = pVP->setHeight(frame.height);
  if (es == Acad::eOk) es = pVP->setCenterPoint(kv2ac(frame.center));
  if (es == Acad::eOk) es = pVP->setViewCenter(kv2ac(modelPoint));
  if (es == Acad::eOk) es = pVP->setNonRectClipEntityId(KvHostIdOf(pPoly.p));
  if (es == Acad::eOk) pVP->setNonRectClipOn();
  if (es == Acad::eOk) es = pVP->setCustomScale(scale);
  if (es == Acad::eOk) pVP->setLocked();
  if (es == Acad::eOk) es = pVP->setViewDirection(AcGeVector3d::kZAxis);
  if (es != Acad::eOk) {
    // Values the host refuses (a contour without area, a scale of 0): neither viewport nor outline stays.
    pVP->erase();
    pVP->close();
    gpKvObjManager->RemoveObject(pPoly.p->getWorkID());
    ERRRET(E_FAIL);
  }
  pVP->setOn();
  pVP->close();
  if (id) *id = gIdsManager.getKvsIdByAcadId(idVP, true);
  return S_OK;
}

HRESULT CKvNativeGate::RefreshViewport(const kvsWorkID& id, double scale, const kvsPline3d* contour) {
  if (gpKvObjManager && gpKvObjManager->IsObjectOfClass(id, CLSID_KvExtViewport) == S_OK)
    return RefreshExtendedViewport(id, scale);
  return RefreshPlainViewport(id, scale, contour);
}
