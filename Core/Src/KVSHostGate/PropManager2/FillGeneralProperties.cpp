// The General properties of a host entity, added to a property carrier one by one.
#include "PropManager2/FillGeneralProperties.h"

#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypValues.h>
#include <KvsDebug.h>

#include <Host/AcDb.h>

#include <cstdint>

namespace {

// The description's kinds, in the order of the General names. Transparency shows as text here, unlike
// in the standard table.
constexpr std::int32_t kGeneralCarrierKinds[kStdGeneralCount] = {5, 7, 45, 2, 6, 3, 3, 2};

}  // namespace

PropertyCarrierPtr NewPlatformCarrier() {
  PropertyCarrierPtr carrier;
  if (!gpKvObjManager) return carrier;
  IKvObject* made = nullptr;
  if (SUCCEEDED(gpKvObjManager->CreateObject(IID_IKvPropertyCarrier, &made, 0)) && made) {
    carrier = PropertyCarrierPtr(made);
    made->Release();
  }
  return carrier;
}

HRESULT FillGeneralProperties(PropertyCarrierPtr& pPC, DWORD group, const AcDbEntity* pEnt) {
  RETERRIF(!pEnt, E_INVALIDARG);
  if (pPC)
    pPC->clear();
  else
    pPC = NewPlatformCarrier();
  RETERRIF(!pPC, E_FAIL);

  if (group & KVS_PROPERTY_GROUP_GENERAL) {
    const StdPropertyMaps& maps = gPropertyState.stdMaps;
    const StdPropertyClassEntry* general = FindStdPropertyClass(kStdPropertyKeyGeneral);
    const int count = HasGeneralThickness(*pPC->getTypeID()) ? kStdGeneralCount : kStdGeneralCount - 1;
    KvPropertyInfo info;
    info.category = maps.generalCategoryName;
    KVSVariant value;
    for (int i = 0; i < count; ++i) {
      // The value by the General row's rule (empty when the table was never built).
      if (general && i < general->getters.GetSize())
        general->getters[i](pEnt, value);
      else
        value.SetType(KVSVariant::kKvsEmpty);
      info.kind = kGeneralCarrierKinds[i];
      info.displayName = maps.generalDisplayNames[i];
      pPC->AddProperty(maps.generalNames[i], KVS_PROPERTY_GROUP_GENERAL, info, value);
    }
  }
  return pPC->isEmpty() ? S_FALSE : S_OK;
}
