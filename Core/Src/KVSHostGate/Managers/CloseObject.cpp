// Closing host objects on the route they were opened by.
#include "Managers/CloseObject.h"

#include "IGate/GateFlags.h"
#include "Managers/CHeldOpenObject.h"
#include "Managers/CKvsTransactionManager.h"

// The route is picked by gbUseTransactionForOpen as it stands at the close, so the flag must not
// change while an object is open; the entity overload forwards here.
HRESULT CloseObject(AcDbObject* object) {
  if (gbUseTransactionForOpen) {
    if (gpGateTransManager) gpGateTransManager->closeObject(object);
    return S_OK;
  }
  if (!object) return S_OK;
  if (gHeldObjects.Contains(object->objectId())) return S_OK;
  object->close();
  return S_OK;
}

HRESULT CloseObject(AcDbEntity* entity) { return CloseObject(static_cast<AcDbObject*>(entity)); }
