// New host entities for platform geometry: the creating form of ConvertGeom (document insertion, the
// 3D body's curves) and CreateEntity (explode, with the display properties applied).
#include "EntCvt/CEntCvt.h"

#include "EntCvt/CEntCvtFillers.h"
#include "GateUtils/HatchConversions.h"

#include <KvsDebug.h>
#include <KvsIds.h>
#include <KvsHostBridge.h>

#include <Host/AcDbCurves.h>
#include <Host/AcDbHatch.h>
#include <Host/AcDbPolyline.h>
#include <Host/AcDbPoint.h>
#include <Host/AcDbPolylines.h>
#include <Host/AcDbSubDMesh.h>
#include <Host/AcDbText.h>
#include <Host/AcDbWipeout.h>
#include <Host/AcDbXline.h>

#include <memory>

namespace {

// The platform class ids a context object answers when the polyline is to be a 2D or 3D one.
constexpr const GUID& kClassPolyline2d = CLSID_KvsPolyline2d;
constexpr const GUID& kClassPolyline3d = CLSID_KvsPolyline3d;

using EntityPtr = std::unique_ptr<AcDbEntity>;

// A new empty entity of the class the kind becomes (null for a kind that makes none here).
EntityPtr NewEntityForKind(const KvsEntityGeometry& ent, IKvObject* pPlatformContext) {
  switch (ent.geometryType()) {
    case KvsEntityGeometry::kPoint: return EntityPtr(new AcDbPoint);
    case KvsEntityGeometry::kXline: return EntityPtr(new AcDbXline);
    case KvsEntityGeometry::kRay: return EntityPtr(new AcDbRay);
    case KvsEntityGeometry::kText: return EntityPtr(new AcDbText);
    case KvsEntityGeometry::kLine: return EntityPtr(new AcDbLine);
    case KvsEntityGeometry::kCircArc:
      if (ent.circarc().isClosed()) return EntityPtr(new AcDbCircle);
      return EntityPtr(new AcDbArc);
    case KvsEntityGeometry::kEllipArc: return EntityPtr(new AcDbEllipse);
    case KvsEntityGeometry::kSpline: return EntityPtr(new AcDbSpline);
    case KvsEntityGeometry::kPolyline:
      if (pPlatformContext && pPlatformContext->isKindOf(kClassPolyline2d)) return EntityPtr(new AcDb2dPolyline);
      if (pPlatformContext && pPlatformContext->isKindOf(kClassPolyline3d)) return EntityPtr(new AcDb3dPolyline);
      return EntityPtr(new AcDbPolyline);
    case KvsEntityGeometry::kHatch:
      if (ent.hatch().kind == 2) return EntityPtr(new AcDbWipeout);
      return EntityPtr(new AcDbHatch);
    default: return nullptr;
  }
}

}  // namespace

using namespace kvs::gate;

HRESULT CEntCvt::ConvertGeom(AcDbEntity*& pOut, const KvsEntityGeometry& ent, std::int32_t standard,
                             AcDbObject* pContext, AcDbDatabase* pDb, IKvObject* pPlatformContext) {
  pOut = nullptr;
  AcDbDatabase* pBase = pDb ? pDb : (pContext ? pContext->database() : nullptr);
  if (ent.geometryType() == KvsEntityGeometry::kText) {
    const kvsText& text = ent.text();
    if (text.text().IsEmpty() || text.height() < 0.0001) return E_INVALIDARG;
  }
  if (ent.geometryType() == KvsEntityGeometry::kArrow) {
    AcDbEntity* pEnt = nullptr;
    ERRRET2(ConvertArrow(pEnt, ent.arrow(), pBase, standard));
    if (pBase) pEnt->setDatabaseDefaults(pBase);
    pOut = pEnt;
    return S_OK;
  }
  EntityPtr pEnt = NewEntityForKind(ent, pPlatformContext);
  RETERRIF(pEnt == NULL, E_FAIL);
  if (pBase) pEnt->setDatabaseDefaults(pBase);
  ERRRET2(ConvertGeom(pEnt.get(), ent, pContext, pBase));
  pOut = pEnt.release();
  return S_OK;
}

HRESULT CEntCvt::CreateEntity(AcDbEntity*& pOut, const KvsEntityGeometry& ent, std::int32_t standard,
                              AcDbEntity* pRef, const KvsPropertyOverride* pOverride) {
  pOut = nullptr;
  AcDbDatabase* pRefDb = pRef ? pRef->database() : nullptr;
  EntityPtr pEnt;
  HRESULT hr = S_OK;
  switch (ent.geometryType()) {
    case KvsEntityGeometry::kTriangle: {
      auto* pF = new AcDbFace;
      pEnt.reset(pF);
      hr = FillFace(pF, ent.triangle());
      break;
    }
    case KvsEntityGeometry::kText:
      // An empty text makes nothing.
      if (!ent.text().text().IsEmpty()) {
        auto* pT = new AcDbText;
        pEnt.reset(pT);
        hr = FillText(pT, ent.text(), pRefDb ? pRefDb : acdbHostApplicationServices()->workingDatabase());
      }
      break;
    case KvsEntityGeometry::kMesh:
      if (ent.mesh().isValid()) {
        auto* pM = new AcDbSubDMesh;
        pEnt.reset(pM);
        hr = FillMesh(pM, ent.mesh());
      }
      break;
    case KvsEntityGeometry::kHatch:
      if (ent.hatch().kind == 2) {
        auto* pW = new AcDbWipeout;
        pEnt.reset(pW);
        hr = WipeoutFromPlatformHatch(pW, ent.hatch());
      } else {
        auto* pH = new AcDbHatch;
        pEnt.reset(pH);
        hr = ConvertHatch(pH, ent.hatch());
      }
      break;
    case KvsEntityGeometry::kArrow:
      pEnt.reset(BuildArrowEntity(ent.arrow(), pRefDb, standard));
      break;
    case KvsEntityGeometry::kPolyline: {
      auto* pPL = new AcDbPolyline;
      pEnt.reset(pPL);
      hr = FillPolyline(pPL, ent.polyline());
      break;
    }
    case KvsEntityGeometry::kLine: {
      // Through the filler, so that points the host refuses fail instead of leaving its defaults.
      auto* pL = new AcDbLine;
      pEnt.reset(pL);
      hr = FillLine(pL, ent.line());
      break;
    }
    case KvsEntityGeometry::kCircArc: {
      const KvGeCircArc3d& arc = ent.circarc();
      if (arc.isClosed()) {
        auto* pC = new AcDbCircle;
        pEnt.reset(pC);
        hr = FillCircle(pC, arc);
      } else {
        auto* pA = new AcDbArc;
        pEnt.reset(pA);
        hr = FillArc(pA, arc);
      }
      break;
    }
    case KvsEntityGeometry::kEllipArc: {
      auto* pE = new AcDbEllipse;
      pEnt.reset(pE);
      hr = FillEllipse(pE, ent.elliparc());
      break;
    }
    case KvsEntityGeometry::kSpline: {
      auto* pS = new AcDbSpline;
      pEnt.reset(pS);
      hr = NurbsToSpline(pS, ent.spline());
      break;
    }
    default:
      break;
  }
  // A fill that failed leaves nothing half made.
  if (FAILED(hr)) pEnt.reset();
  RETERRIF(!pEnt, E_FAIL);
  ApplyGeometryProperties(pEnt.get(), ent, standard, pRef, pOverride);
  pOut = pEnt.release();
  return S_OK;
}
