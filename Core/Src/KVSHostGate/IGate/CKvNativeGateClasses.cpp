// The native gate's class registration: a platform class bound to a new host class made through a free
// constructor slot of the pool.
#include "IGate/CKvNativeGate.h"

#include "GateUtils/ProductDxfPrefix.h"
#include "IGate/GateBuild.h"
#include "kvsBaseObject/ModuleClasses.h"
#include "kvsBaseObject/ObjectConstructors.h"

#include <KvTyp/KvTyp.h>

#include <Host/AcDb.h>
#include <Host/AcRx.h>

namespace {

// No constructor slot is free (or the pool is not built while the module is detached).
HRESULT NoFreeSlot() {
  ReportError(E_FAIL, u"RETERRIF marco, expr: pClass ", __FILE__, __LINE__);
  return E_FAIL;
}

}  // namespace

HRESULT CKvNativeGate::registerDatabaseClass(REFIID iid, const WCHAR* stDatabaseClassName, const WCHAR* stPrefix) {
  RETERRIF(!stDatabaseClassName || !*stDatabaseClassName, E_INVALIDARG);
  if (!ConstructorPoolMade()) return NoFreeSlot();
  RETERRIF(gAcObjectConstructors.Exist(iid), E_INVALIDARG);
  try {
    KvsStringW stAcName(stPrefix ? stPrefix : u"kvsDbObject");
    stAcName += stDatabaseClassName;
    RETERRIF(((AcRxDictionary*)acrxSysRegistry()->at(ACRX_CLASS_DICTIONARY))->at(stAcName), E_INVALIDARG);
    const AcRxPseudoConstructor pClass = FreeConstructorSlot();
    if (!pClass) return NoFreeSlot();

    KvsStringW dxfName(ProductDxfPrefix().c_str());
    dxfName += stDatabaseClassName;
    dxfName.MakeUpper();
    const KvsStringW appName = gpKvContext ? gpKvContext->GetName(kModuleAppNameKind) : KvsStringW();
    AcRxClass* hostClass = newAcRxClass(stAcName, u"kvsDbObject", kModuleDrawingVersion, gGateMaintenanceRelease,
                                        kModuleProxyFlags, pClass, dxfName, appName);
    if (!hostClass) return E_FAIL;
    BindConstructorSlot(pClass, hostClass, iid);
    // The new class joins the host's hierarchy at the next rebuild (slot 73, asked when the platform is
    // ready).
    m_bRebuildHierarchy = 1;
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}
