// Curves of an explode as host entities, and the background wipeout of a framed text.
#include "EntCvt/CEntCvt.h"

#include "EntCvt/ConvertWipeout.h"
#include "EntCvt/ExplodeSupport.h"

#include <KvsDebug.h>

#include <Host/AcDbWipeout.h>

#include <vector>

using namespace kvs::gate;

// Builds host entities from platform curves. A line, circular arc or elliptical arc gives one
// entity at the end of the caller's array, while a composite curve recurses into its pieces. An
// entity goes into the array only after both its creation and its transform have succeeded. The
// second method turns a closed contour of at least three vertices into a white wipeout, handed to
// the caller through pOut, which stays null on failure.
HRESULT CEntCvt::ExplodeCurve(KvsArray<AcDbEntity*>& arrEnt, const KvGeCurve3d* pCurve, const KvsEntityGeometry& templ,
                              std::int32_t standard, AcDbEntity* pRef, const KvGeMatrix3d* pTransform) {
  RETERRIF(!pCurve, E_FAIL);
  KvsEntityGeometry item(templ);
  item.resetGeometry();
  switch (pCurve->type()) {
    case KvGe::kCircArc3d:
    case KvGe::kEllipArc3d:
    case KvGe::kLineSeg3d:
      if (!item.setCurve(*pCurve)) return E_FAIL;
      break;
    case KvGe::kCompositeCrv3d: {
      // Each piece on its own; the pieces are copies, deleted after use.
      std::vector<KvGeCurve3d*> pieces;
      static_cast<const KvGeCompositeCrv3d*>(pCurve)->getCurveList(pieces);
      for (KvGeCurve3d* piece : pieces) {
        CurveGuard<KvGeCurve3d> owned(piece);
        // The piece's result is not looked at: a piece of a kind the switch refuses is left out
        // and the others still go in.
        ExplodeCurve(arrEnt, piece, templ, standard, pRef, pTransform);
      }
      return S_OK;
    }
    default:
      return E_FAIL;
  }
  AcDbEntity* made = nullptr;
  const HRESULT hr = CreateEntity(made, item, standard, pRef, nullptr);
  if (FAILED(hr)) return hr;
  EntityGuard guard(made);
  RETERRIF(!TransformEntity(made, pTransform), E_INVALIDARG);
  arrEnt.Add(guard.release());
  return S_OK;
}

HRESULT CEntCvt::MakeWipeoutFromContour(AcDbEntity*& pOut, const kvsPline3d& _contour, std::int32_t standard,
                                        AcDbEntity* pRef, const KvGeMatrix3d* pTransform, double rDeviation) {
  pOut = nullptr;
  RETERRIF(_contour.numVerts() < 3 || !_contour.isClosed(), E_FAIL);
  kvsPline3d contour(_contour);
  // Only the copy is moved, and before the conversion, so the wipeout is built directly in its
  // final place.
  if (pTransform) contour.transformBy(*pTransform);
  AcDbWipeout* pWO = new AcDbWipeout;
  RETERRIF(!pWO, E_OUTOFMEMORY);
  EntityGuard guard(pWO);
  ERRRET2(ConvertWipeout(pWO, contour, rDeviation));
  // Layer, linetype, scale and the remaining defaults come from the reference entity.
  KvsEntityGeometry properties;
  properties.setColor(KVS_COLOR_UNSET);
  properties.setLineWeight(KVS_LINEWEIGHT_UNSET);
  properties.setLinetypeCode(0);
  ApplyGeometryProperties(pWO, properties, standard, pRef, nullptr);
  // White goes on last, so a colour taken from the reference entity cannot replace it.
  AcCmColor white;
  (void)white.setRGB(255, 255, 255);  // constant colour
  (void)pWO->setColor(white);
  pOut = guard.release();
  return S_OK;
}
