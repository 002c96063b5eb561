// The property carrier of the native gate's object query.
#include "IGate/QueryObjectCarrier.h"

#include "EntCvt/CEntCvt.h"
#include "PropManager2/CKvStdPropertyCarrier.h"
#include "PropManager2/FillGeneralProperties.h"
#include "PropManager2/StdPropertyMaps.h"

#include <KvTyp/KvTypValues.h>

MComQIPtr<IKvObject, &IID_IKvObject> QueryStdPropertyCarrier(AcDbEntity* pEnt, const kvsWorkID& id) {
  using ObjectPtr = MComQIPtr<IKvObject, &IID_IKvObject>;
  if (!pEnt) return ObjectPtr();
  const GUID key = CEntCvt::QueryObjectClassID(pEnt);
  // The standard carrier reads the entity's values itself when asked.
  if (HasStdProperties(key)) return CKvStdPropertyCarrier::Create(key, id);
  // Otherwise the platform's carrier, bound first (its key decides the thickness row), then given the
  // General values now.
  PropertyCarrierPtr carrier = NewPlatformCarrier();
  if (!carrier) return ObjectPtr();
  carrier->bind(id, key);
  FillGeneralProperties(carrier, KVS_PROPERTY_GROUP_GENERAL | KVS_PROPERTY_GROUP_OWN, pEnt);
  return ObjectPtr(carrier.p);
}
