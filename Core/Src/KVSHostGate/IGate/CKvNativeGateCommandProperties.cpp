// The native gate's slots on the running command's property page: filling it from a platform property
// source (49) and handing its properties back to their sources (50).
#include "IGate/CKvNativeGate.h"

#include "PropManager2/CKVSProperty.h"
#include "PropManager2/CommandProperties.h"
#include "PropManager2/GetAcadProps.h"
#include "PropManager2/RefreshPropertyPalette.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsPtr.h>

#include <Host/AcAp.h>
#include <Host/AcOpm.h>

namespace {

// A host interface pointer released at the end of its scope.
template <class T>
struct Held {
  T* p = nullptr;
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (p) p->Release();
  }
};

// The property objects GetAcadProps made, each released at the end of the scope.
struct HeldProperties {
  KvsArray<IUnknown*> items;
  HeldProperties() = default;
  HeldProperties(const HeldProperties&) = delete;
  HeldProperties& operator=(const HeldProperties&) = delete;
  ~HeldProperties() {
    for (std::int32_t i = 0; i < items.GetSize(); ++i)
      if (items[i]) items[i]->Release();
  }
};

// The property manager of the host command of that name (the factory's command protocol keeps its
// reference); null when the command has none.
IPropertyManager* CommandPropertyManager(const KvsStringW& command) {
  OPMPropertyExtensionFactory* factory = GET_OPMEXTENSION_CREATE_PROTOCOL();
  OPMPropertyExtension* protocol = factory ? factory->CreateOPMCommandProtocol(command, 0) : nullptr;
  return protocol ? protocol->GetPropertyManager() : nullptr;
}

}  // namespace

HRESULT FillNativeGateCommandProperties(IKvPropertySource* source) {
  auto* gate = dynamic_cast<CKvNativeGate*>(gpKvNativeGate);
  return gate ? gate->FillOwnCommandProperties(source) : E_FAIL;
}

HRESULT CKvNativeGate::FillCommandProperties(IKvPropertySource* source) {
  return FillRunningCommandProperties(source);
}

HRESULT CKvNativeGate::FillOwnCommandProperties(IKvPropertySource* pPS) {
  if (AcApDocManager* manager = acDocManager) acDocManagerSetPropertyDocument(manager->curDocument());
  struct {
    IPropertyManager* p;
  } pPM = {CommandPropertyManager(m_strCommand)};
  RETERRIF(!pPM.p, E_FAIL);

  LONG count = 0;
  if (FAILED(pPM.p->GetDynamicPropertyCount(&count))) count = 0;
  for (LONG i = count - 1; i >= 0; --i) {
    Held<IDynamicProperty> pProp;
    pPM.p->GetDynamicProperty(i, &pProp.p);
    CONTINUEERRIF(!pProp.p, E_FAIL);
    pPM.p->RemoveProperty(pProp.p);
  }
  if (!pPS) return S_OK;

  CurrentPaletteWalk walk;
  WalkCurrentPalette(walk);
  const auto& pPPS = walk.set;
  RETERRIF(!pPPS, E_FAIL);
  const LONG iCurrent = walk.index;
  RETERRIF(iCurrent < 0, E_FAIL);
  const auto& pPP = walk.palette;
  RETERRIF(!pPP, E_FAIL);
  const auto& pPI = walk.grid;
  RETERRIF(!pPI, E_FAIL);
  pPI->Refresh(0, 0, 0);

  HeldProperties held;
  KvsArray<IUnknown*>& props = held.items;
  ERRRET2(GetAcadProps(pPS, props, true));
  for (std::int32_t i = 0; i < props.GetSize(); ++i) {
    Held<IDynamicProperty> pProp;
    if (props[i]) props[i]->QueryInterface(IID_IDynamicProperty, reinterpret_cast<void**>(&pProp.p));
    CONTINUEERRIF(!pProp.p, E_NOINTERFACE);
    ERRCONTINUE2(pPM.p->AddProperty(pProp.p));
  }
  return S_OK;
}

HRESULT CKvNativeGate::UpdateCommandProperties(const WCHAR* propertyName) {
  struct {
    IPropertyManager* p;
  } pPM = {CommandPropertyManager(m_strCommand)};
  RETERRIF(!pPM.p, E_FAIL);
  LONG count = 0;
  if (FAILED(pPM.p->GetDynamicPropertyCount(&count))) return E_FAIL;
  for (LONG i = count - 1; i >= 0; --i) {
    Held<IDynamicProperty> pProp;
    pPM.p->GetDynamicProperty(i, &pProp.p);
    CONTINUEERRIF(!pProp.p, E_FAIL);
    // A platform property answers its own id with its IDynamicProperty part.
    Held<IDynamicProperty> pKvProp;
    pProp.p->QueryInterface(IID_CKVSProperty, reinterpret_cast<void**>(&pKvProp.p));
    CONTINUEERRIF(!pKvProp.p, E_NOINTERFACE);
    CKVSProperty* property = static_cast<CKVSProperty*>(pKvProp.p);
    if (!property->m_pPS) return E_FAIL;
    if (propertyName && property->m_stName.CompareNoCase(propertyName) != 0) continue;
    // Only a source with the update operation can take the property; one without it is reported and
    // passed over.
    auto* source = dynamic_cast<IKvPropertyValueSource*>(property->m_pPS.p);
    CONTINUEERRIF(!source, E_NOINTERFACE);
    source->UpdateProperty(property);
  }
  return S_OK;
}
