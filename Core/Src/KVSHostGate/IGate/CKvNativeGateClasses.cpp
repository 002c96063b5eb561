// The native gate's class registration: a platform class bound to a new host class made through a free
// constructor slot of the pool.
#include "IGate/CKvNativeGate.h"

#include "GateUtils/ProductDxfPrefix.h"
#include "IGate/GateBuild.h"
#include "kvsBaseObject/ObjectConstructors.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDb.h>
#include <Host/AcRx.h>

namespace {

// The registration constants of the module's persistent classes.
constexpr int kDrawingVersion = 33;
constexpr int kProxyFlags = 0x37D;
// The name kind of the platform context that gives the host application name.
constexpr std::int32_t kApplicationNameKind = 5;

}  // namespace

HRESULT CKvNativeGate::registerDatabaseClass(REFIID iid, const WCHAR* stDatabaseClassName, const WCHAR* stPrefix) {
  RETERRIF(!stDatabaseClassName || !*stDatabaseClassName, E_INVALIDARG);
  const ObjectConstructorPool& gAcObjectConstructors = ObjectConstructors();
  RETERRIF(gAcObjectConstructors.Exist(iid), E_INVALIDARG);
  try {
    KvsStringW stAcName(stPrefix ? stPrefix : u"kvsDbObject");
    stAcName += stDatabaseClassName;
    RETERRIF(((AcRxDictionary*)acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY))->at(stAcName), E_INVALIDARG);
    const AcRxPseudoConstructor slot = gAcObjectConstructors.freeSlot();
    if (!slot) {
      // Every slot is bound already.
      ReportError(E_FAIL, u"RETERRIF marco, expr: pClass ", __FILE__, __LINE__);
      return E_FAIL;
    }

    KvsStringW dxfName(ProductDxfPrefix().c_str());
    dxfName += stDatabaseClassName;
    dxfName.MakeUpper();
    const KvsStringW appName = gpKvContext ? gpKvContext->GetName(kApplicationNameKind) : KvsStringW();
    AcRxClass* hostClass = newAcRxClass(stAcName, u"kvsDbObject", kDrawingVersion, gGateMaintenanceRelease,
                                        kProxyFlags, slot, dxfName, appName);
    if (!hostClass) return E_FAIL;
    gAcObjectConstructors.bindSlot(slot, hostClass);
    gAcObjectConstructors.bindClassId(iid, slot);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
