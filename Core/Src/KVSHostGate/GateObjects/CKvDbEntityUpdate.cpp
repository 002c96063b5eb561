// CKvDbEntity's write-back: what the platform changed (dependents, named values, hyperlinks, the
// cached common properties, visibility, linetype scale and the entity part) written into the host
// entity.
#include <CKvDbEntity.h>

#include "EntCvt/CEntCvt.h"
#include "GateObjects/CKvBlockRef.h"
#include "GateObjects/CKvImageRef.h"
#include "GateObjects/EntityHostWriters.h"
#include "GateObjects/StdGeometryPart.h"
#include "GateObjects/XdataStream.h"
#include "IGate/GateFlags.h"
#include "Managers/CKvsDbTransaction.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/ModuleSolidPlacement.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>
#include <KvsDebug.h>
#include <ikavrix.h>
#include <KvxCtl/KvStyleManagerPrototype.h>

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbRasterImage.h>

#include <cmath>

namespace {

// The standard of the style manager's linetype answers that asks for the drawing's own scaling.
constexpr std::int32_t kLikeScaleStandard = 0x8000;
// Linetype codes the style manager has a colour and a lineweight for.
constexpr std::int32_t kFirstStyledLinetype = 1;
constexpr std::int32_t kLastStyledLinetype = 109;
// A linetype scale closer than this to the host's is left alone.
constexpr double kScaleTolerance = 1e-4;

bool IsStyledLinetype(std::int32_t code) { return code >= kFirstStyledLinetype && code <= kLastStyledLinetype; }

AcDbDatabase* DatabaseOf(const AcDbEntity* pEnt) {
  if (AcDbDatabase* database = pEnt->database()) return database;
  return acdbHostApplicationServices()->workingDatabase();
}

// What applying the property cache leaves for the linetype scale: the scale and whether the cache gave it.
struct CachedScale {
  double value;
  bool given = false;
};

// Applies the cached colour and lineweight; code is the linetype code the cache left on the entity.
// The values that stand for "not set" are skipped; "by linetype" ones take the style manager's answer
// for a styled linetype code and are applied as they stand otherwise. The conversions answer only
// colours and lineweights the host takes.
void WriteCachedStyle(AcDbEntity* pEnt, const KvGeomExtendedPropArray& cache, std::int32_t code, IKvEntity* part) {
  const std::int32_t standard = part ? part->styleNumber() : 1;
  std::int32_t colour = 0;
  if (cache.getIProperty(kGEP_Color, colour) && static_cast<DWORD>(colour) != KVS_COLOR_UNSET) {
    DWORD value = static_cast<DWORD>(colour);
    if (value == KVS_COLOR_BYLINESTYLE && IsStyledLinetype(code) && gpKvStyleManager)
      value = gpKvStyleManager->GetLineTypeColor(code, standard);
    const AcCmColor hostColour = CEntCvt::ColorToAc(value);
    if (pEnt->color() != hostColour) (void)pEnt->setColor(hostColour, true);
  }
  std::int32_t weight = 0;
  if (cache.getIProperty(kGEP_LineWeight, weight) && weight != KVS_LINEWEIGHT_UNSET) {
    if (weight == KVS_LINEWEIGHT_BYLINESTYLE && IsStyledLinetype(code) && gpKvStyleManager)
      weight = gpKvStyleManager->GetLineTypeWeight(code, standard);
    (void)pEnt->setLineWeight(CEntCvt::LineWeightToAc(weight), true);
  }
}

// Sets the linetype scale on the entity and its sub-entities; false (reported) when the host refuses it.
bool WriteLinetypeScale(AcDbEntity* pEnt, double scale) {
  RETERRIF3(pEnt->setLinetypeScale(scale, true) != Acad::eOk, E_FAIL, false);
  return true;
}

// Writes the entity part back into the open host entity, by what the part is; the refusal of a block
// reference's or an image's values is answered (the host entity then keeps what it had).
HRESULT WriteEntityPart(CKvDbEntity& self, AcDbEntity* pEnt, kvs::gate::CBaseStdGeometry* pBasePtr,
                        double scale) {
  if (pBasePtr) {
    self.m_linetypeScale = scale;
    if (!pBasePtr->m_modified || pBasePtr->m_2dOriginalCache.GetSize() == 0) return S_OK;
    pBasePtr->m_modified = false;
    const HRESULT converted = CEntCvt::ConvertGeom(pEnt, pBasePtr->m_2dOriginalCache[0], pEnt, nullptr);
    if (FAILED(converted))
      ReportError(converted, u"LOGERR2 marco, expr:CEntCvt::ConvertGeom(pEnt, pBasePtr->m_2dOriginalCache[0], pEnt) ",
                  __FILE__, __LINE__);
    KvsEntityGeometry& item = pBasePtr->m_2dOriginalCache[0];
    if (item.geometryType() == KvsEntityGeometry::kHatch) item.setIProperty(kGEP_PartKey, 1);
    return S_OK;
  }
  IKvEntity* part = self.m_pSink.p;
  if (!part) return S_OK;
  AcRxClass* solidClass = ModuleClassDesc(ModuleClass::kvsDbObject3dSolid);
  if (solidClass && pEnt->isKindOf(solidClass)) {
    const HRESULT placed = WriteModuleSolidPlacement(pEnt, part);
    LOGERRIF(FAILED(placed), placed);
    if (placed != S_FALSE) return S_OK;
  }
  HRESULT written = S_OK;
  if (AcDbBlockReference::cast(pEnt)) {
    if (auto* blockRef = dynamic_cast<CKvBlockRef*>(part)) {
      LOGERR2(written = blockRef->writeToBlockRef(pEnt));
    }
    return written;
  }
  if (pEnt->isA() == AcDbRasterImage::desc()) {
    if (auto* image = dynamic_cast<CKvImageRef*>(part)) {
      LOGERR2(written = image->writeToImage(pEnt));
    }
  }
  return written;
}

}  // namespace

HRESULT CKvDbEntity::update() {
  const HRESULT hr = CDbEntityPrototype::update();
  if (FAILED(hr)) {
    if (hr == KVS_E_CHANGE_REFUSED) m_lStatus &= ~(KVS_DB_DEPENDENTS_CHANGED | KVS_DB_XDATA_CHANGED | KVS_DB_CHANGED);
    return hr;
  }
  if (m_lStatus & KVS_DB_BOUND_DIRTY) m_boundsDirty = true;
  if (!m_acadId) return S_FALSE;

  AcDbObject* pObj = nullptr;
  // The first refusal of a pending write, answered once everything else is done.
  HRESULT writeHr = S_OK;
  if (m_lStatus & (KVS_DB_HYPERLINKS_SET | KVS_DB_DEPENDENTS_CHANGED | KVS_DB_XDATA_CHANGED)) {
    ERRRET2(OpenObject(pObj, m_acadId, AcDb::kForWrite));
    if (!pObj) return E_FAIL;
    pObj->assertWriteEnabled(false, true);
    if (m_lStatus & KVS_DB_DEPENDENTS_CHANGED) syncPersistentReactors(pObj);
    if (m_lStatus & KVS_DB_XDATA_CHANGED) {
      LOGERR2(writeHr = WriteStreamToXdata(pObj, KVS_XDATA_APP, m_xdataNames, m_xdataValues));
      m_lStatus &= ~KVS_DB_XDATA_CHANGED;
    }
    if (m_lStatus & KVS_DB_HYPERLINKS_SET) {
      const HRESULT linked = WriteHyperlinks(AcDbEntity::cast(pObj), m_hyperlinks);
      if (FAILED(linked) && SUCCEEDED(writeHr)) writeHr = linked;
      m_lStatus &= ~KVS_DB_HYPERLINKS_SET;
      m_hyperlinks.RemoveAll();
    }
  }
  const auto answer = [&writeHr](HRESULT own) { return FAILED(writeHr) ? writeHr : own; };
  if (hr == S_FALSE || hr == KVS_S_UNCHANGED) {
    if (pObj) CloseObject(pObj);
    return answer(hr);
  }
  if (!pObj) {
    ERRRET2(OpenObject(pObj, m_acadId, AcDb::kForWrite));
    if (!pObj) return E_FAIL;
    pObj->assertWriteEnabled(false, true);
  }
  AcDbEntity* pEnt = AcDbEntity::cast(pObj);
  if (!pEnt) {
    CloseObject(pObj);
    return answer(hr);
  }

  pEnt->recordGraphicsModified(true);
  StdGeometryPart pBasePtr(m_pSink.p);
  AcDbDatabase* database = DatabaseOf(pEnt);
  if (m_pSink.p && database) {
    const kvsGeomEntArray& geometry = pBasePtr ? pBasePtr->m_2dOriginalCache : m_pSink.p->covering();
    CEntCvt::LoadStylesForGeometry(database, geometry, &m_propCache);
  }

  CachedScale scale{m_linetypeScale};
  if (!m_propCache.isEmpty()) {
    WritePendingLayer(pEnt, m_propCache, database);
    double cached = 0.0;
    if (m_propCache.getRProperty(kGEP_LinetypeScale, cached)) scale = CachedScale{cached, true};
    std::int32_t code = 0;
    WritePendingLinetype(pEnt, m_propCache, &code);
    WriteCachedStyle(pEnt, m_propCache, code, m_pSink.p);
    m_propCache.removeAll();
  }
  if (m_visibility == 1 || m_visibility == 0)
    (void)pEnt->setVisibility(m_visibility == 1 ? AcDb::kVisible : AcDb::kInvisible, true);  // constants
  m_visibility = KVS_VISIBILITY_UNSET;

  // Under the drawing's own linetype scaling the platform's scale is relative to LTSCALE, unless the
  // standard geometry or the cache already carries the real one.
  bool writeScale = scale.given;
  if (KvTKVLLikeScale(nullptr, kLikeScaleStandard)) {
    const double ltscale = database ? database->ltscale() : 1.0;
    if (!pBasePtr && !scale.given && ltscale > 0.0) scale.value /= ltscale;
    writeScale = true;
  }
  // A scale the host refuses (not finite, not positive) leaves the host's own, which the entity part
  // then keeps too, and fails the update; NaN is not "within the tolerance" and reaches the host.
  if (writeScale && !(std::fabs(scale.value - pEnt->linetypeScale()) <= kScaleTolerance) &&
      !WriteLinetypeScale(pEnt, scale.value)) {
    scale.value = pEnt->linetypeScale();
    if (SUCCEEDED(writeHr)) writeHr = E_FAIL;
  }

  const HRESULT written = WriteEntityPart(*this, pEnt, pBasePtr.get(), scale.value);
  if (FAILED(written) && SUCCEEDED(writeHr)) writeHr = written;

  CloseObject(pEnt);
  if (gbForcedDraw) DrawEntityNow(m_acadId);
  if (gpKvTransManager) gpKvTransManager->UpdateDisplay();
  m_lStatus &= ~(KVS_DB_CHANGED | KVS_DB_HOST_MARKED);
  return answer(hr);
}
