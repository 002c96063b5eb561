// The property carrier of a platform entity over a host entity, refreshed once per refresh stamp.
#include "GateObjects/EntityPropertyCarrier.h"

#include "KVSHostGate/KvModuleEntities.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"
#include "PropManager2/CKvStdPropertyCarrier.h"
#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"

#include <IKvGeometry.h>
#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypValues.h>
#include <KvsDebug.h>

#include <Host/AcDb.h>

namespace {

using GeometryPtr = MComQIPtr<IKvGeometry, &IID_IKvGeometry>;

// The hatch key by the part's geometry item.
GUID HatchKeyOf(IKvEntity* part) {
  GeometryPtr geometry(part);
  if (!geometry.p) return kStdPropertyKeyGeneral;
  const KvsEntityGeometry& item = geometry->getGeometry();
  // The type is tested before hatch() is read, because the item may hold another kind of geometry.
  if (item.geometryType() != KvsEntityGeometry::kHatch) return kStdPropertyKeyGeneral;
  return item.hatch().kind == 2 ? kStdPropertyKeyWipeout : kStdPropertyKeyHatch;
}

// Also false for a null carrier, since dynamic_cast of null gives null.
bool IsStdCarrier(IKvObject* carrier) { return dynamic_cast<CKvStdPropertyCarrier*>(carrier) != nullptr; }

}  // namespace

// The part must not be null. The narrower kinds are tested before the class id fallback, so a text
// part that is also multiline text gets the multiline key, while plain text falls through to its
// own class id.
GUID StdCarrierKeyOf(IKvEntity* part) {
  if (part->isKindOf(IID_IKvText) && part->isKindOf(kStdPropertyKeyMText)) return kStdPropertyKeyMText;
  if (part->isKindOf(IID_IKvPolyline)) {
    if (part->isKindOf(kStdPropertyKeyPolyline3d)) return kStdPropertyKeyPolyline3d;
    if (part->isKindOf(kStdPropertyKeyPolyline2d)) return kStdPropertyKeyPolyline2d;
  }
  if (part->isKindOf(IID_IKvHatch)) return HatchKeyOf(part);
  return *part->getTypeID();
}

HRESULT RefreshEntityCarrier(CDbEntity& entity) {
  if (entity.m_acadId.isNull() || !gpKvObjManager) return S_FALSE;
  const LONG stamp = gpKvObjManager->GetRefreshStamp();
  if (entity.m_carrierStamp == stamp) return S_FALSE;
  // The stamp is stored before the work, so a failed open or fill is not tried again until the
  // object manager's stamp changes; calls in between answer S_FALSE.
  entity.m_carrierStamp = stamp;

  AcDbEntity* pEnt = nullptr;
  if (FAILED(OpenObject(pEnt, entity.m_acadId, AcDb::kForRead)) || !pEnt) {
    ReportError(E_FAIL, u"RETERRIF marco, expr: S_OK != OpenEntity(pEnt, m_acadId, AcDb::kForRead) ", __FILE__,
                __LINE__);
    return E_FAIL;
  }
  HRESULT hr = S_FALSE;
  IKvEntity* part = entity.m_pSink.p;
  // The carrier the entity already holds is left as it is on this branch, and hr stays S_FALSE.
  if (IsModuleEntity(pEnt)) {
    // The module's own entities answer their properties themselves.
  } else if (!part || !HasStdProperties(*part->getTypeID())) {
    PropertyCarrierPtr carrier;
    // A standard carrier is not passed on: the local pointer then stays empty and the fill starts
    // without one. Whatever the fill leaves in it is stored back, even when hr is a failure.
    if (entity.m_pCarrier.p && !IsStdCarrier(entity.m_pCarrier.p)) carrier = entity.m_pCarrier.p;
    hr = FillGeneralProperties(carrier, KVS_PROPERTY_GROUP_OWN, pEnt);
    entity.m_pCarrier = carrier.p;
  } else {
    const GUID key = StdCarrierKeyOf(part);
    if (entity.m_pCarrier.p && IsStdCarrier(entity.m_pCarrier.p)) {
      PropertyCarrierPtr carrier(entity.m_pCarrier.p);
      // Cleared before binding because the key may differ from the last stamp's, for example when
      // a hatch has become a wipeout.
      carrier->clear();
      hr = carrier->bind(entity.m_ID, key);
    } else {
      entity.m_pCarrier = CKvStdPropertyCarrier::Create(key, entity.m_ID).p;
      hr = entity.m_pCarrier.p ? S_OK : E_OUTOFMEMORY;
    }
  }
  // Each branch above must fall through to here; an early return would leave the host entity open.
  CloseObject(pEnt);
  return hr;
}

PropertyCarrierPtr EntityCarrier(const CDbEntity& entity) {
  return PropertyCarrierPtr(entity.m_pCarrier.p);
}
