// CKvUnknownEntity's property cache: the host entity's dynamic properties read through its class's
// property manager and its per-instance sources, and written back through the manager.
#include <CKvDbEntity.h>
#include <Host/AcAp.h>
#include <Host/AcAutomation.h>
#include <Host/AcDb.h>
#include <Host/AcOpm.h>
#include <KvsDebug.h>
#include <Windows/SafeArray.h>

#include <cmath>
#include <limits>

#include "GateObjects/CKvUnknownEntity.h"
#include "GateObjects/ImplementingObject.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

namespace {

// An interface pointer filled through its address (&holder) and released when the holder goes.
template <class T>
struct ComOut {
  ComOut() = default;
  ComOut(const ComOut&) = delete;
  ComOut& operator=(const ComOut&) = delete;
  ~ComOut() {
    if (p) p->Release();
  }
  T** operator&() { return &p; }
  T* operator->() const { return p; }
  operator T*() const { return p; }
  bool operator!() const { return !p; }

  T* p = nullptr;
};

// A VARIANT cleared when it goes.
struct ScopedVariant : VARIANT {
  ScopedVariant() { VariantInit(this); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
  ~ScopedVariant() { VariantClear(this); }
};

// The property manager of the entity's class, with a reference for the caller; empty without one.
MObjPtr<IPropertyManager> PropertyManagerOf(AcDbEntity* entity) {
  auto* extension = OPMPropertyExtension::cast(entity->isA()->queryX(OPMPropertyExtension::desc()));
  return MObjPtr<IPropertyManager>(extension ? extension->GetPropertyManager() : nullptr);
}

// The value of a palette VARIANT; false for a kind the platform value does not take (a null string
// included).
bool ToPlatformValue(const VARIANT& var, KVSVariant& value) {
  switch (var.vt) {
    case VT_I1:
      value = static_cast<std::int32_t>(static_cast<signed char>(var.cVal));
      return true;
    case VT_UI1:
      value = static_cast<std::int32_t>(var.bVal);
      return true;
    case VT_I2:
      value = static_cast<std::int32_t>(var.iVal);
      return true;
    case VT_UI2:
      value = static_cast<std::int32_t>(var.uiVal);
      return true;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      value = static_cast<std::int32_t>(var.lVal);
      return true;
    case VT_R4:
      value = static_cast<double>(var.fltVal);
      return true;
    case VT_R8:
      value = var.dblVal;
      return true;
    case VT_BSTR:
      if (!var.bstrVal) return false;
      value = static_cast<const WCHAR*>(var.bstrVal);
      return true;
    case VT_BOOL:
      value = var.boolVal != 0;
      return true;
    default:
      return false;
  }
}

// A real as single precision; values beyond its range become the infinity of their sign.
float ToSingle(double real) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (real > kMax) return std::numeric_limits<float>::infinity();
  if (real < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(real);
}

// Stores the platform value in the palette VARIANT, which keeps its kind. False (nothing stored) when
// the value's type is not the one the kind takes, for a kind not written, or when the string cannot be
// made.
bool StoreInKind(VARIANT& var, const KVSVariant& value) {
  const std::int32_t type = value.GetType();
  switch (var.vt) {
    case VT_I1:
    case VT_UI1:
      if (type != KVSVariant::kKvsInt) return false;
      var.bVal = static_cast<BYTE>(static_cast<std::int32_t>(value) & 0xFF);
      return true;
    case VT_I2:
    case VT_UI2:
      if (type != KVSVariant::kKvsInt) return false;
      var.uiVal = static_cast<USHORT>(static_cast<std::int32_t>(value) & 0xFFFF);
      return true;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      if (type != KVSVariant::kKvsInt) return false;
      var.lVal = static_cast<std::int32_t>(value);
      return true;
    case VT_R4:
      if (type != KVSVariant::kKvsReal) return false;
      var.fltVal = ToSingle(static_cast<double>(value));
      return true;
    case VT_R8:
      if (type != KVSVariant::kKvsReal) return false;
      var.dblVal = static_cast<double>(value);
      return true;
    case VT_BSTR: {
      if (type != KVSVariant::kKvsString) return false;
      BSTR text = SysAllocString(static_cast<const WCHAR*>(value));
      if (!text) return false;
      SysFreeString(var.bstrVal);
      var.bstrVal = text;
      return true;
    }
    case VT_BOOL:
      if (type != KVSVariant::kKvsBool) return false;
      var.boolVal = static_cast<bool>(value) ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    default:
      return false;
  }
}

}  // namespace

HRESULT GetAcDbObjectIUnknown(AcDbObject* pObj, IUnknown** ppUnk) {
  RETERRIF(!pObj || !ppUnk, E_INVALIDARG);
  *ppUnk = nullptr;
  AcApDocument* pApDoc = acDocManager ? acDocManager->document(pObj->database()) : nullptr;
  RETERRIF(!pApDoc, E_FAIL);
  IDispatch* pDocDispatch = pApDoc->GetIDispatch(false);
  ComOut<IAcadDocument> pDoc;
  if (pDocDispatch) pDocDispatch->QueryInterface(IID_IAcadDocument, reinterpret_cast<void**>(&pDoc));
  RETERRIF(!pDoc, E_FAIL);
  IDispatch* pDisp = nullptr;
  ERRRET2(pDoc->ObjectIdToObject(pObj->objectId().asOldId(), &pDisp));
  *ppUnk = pDisp;
  return S_OK;
}

HRESULT CKvUnknownEntity::readDynamicProperty(AcDbEntity* pEnt, IDynamicProperty* pDP,
                                              KvAlienProperty& prop) {
  RETERRIF(!pEnt || !pDP, E_INVALIDARG);
  prop.readOnly = false;
  BOOL readOnly = FALSE;
  if (SUCCEEDED(pDP->GetReadOnly(&readOnly))) prop.readOnly = readOnly != 0;
  BSTR bstr = nullptr;
  ERRRET2(pDP->GetDisplayName(&bstr));
  prop.name = static_cast<const WCHAR*>(bstr);
  SysFreeString(bstr);
  ScopedVariant var;
  if (const HRESULT hr = pDP->GetValue(pEnt->objectId().asOldId(), &var); hr != S_OK) return hr;
  prop.value.Clear();
  return ToPlatformValue(var, prop.value) ? S_OK : E_FAIL;
}

HRESULT CKvUnknownEntity::readProperties(AcDbEntity* pEnt) {
  m_propsDirty = false;
  m_props.RemoveAll();
  MObjPtr<IPropertyManager> pPM = PropertyManagerOf(pEnt);
  if (!pPM) return S_FALSE;

  LONG iCount = 0;
  ERRRET2(pPM.p->GetDynamicPropertyCount(&iCount));
  for (LONG l = 0; l < iCount; ++l) {
    ComOut<IDynamicProperty> pP;
    ERRCONTINUE2(pPM.p->GetDynamicProperty(l, &pP));
    BOOL enabled = TRUE;
    if (SUCCEEDED(pP->GetEnabled(pEnt->objectId().asOldId(), &enabled)) && !enabled) continue;
    KvAlienProperty prop;
    if (readDynamicProperty(pEnt, pP, prop) == S_OK) m_props.Add(prop);
  }

  ComOut<IUnknown> pEntUnk;
  ERRRET2(GetAcDbObjectIUnknown(pEnt, &pEntUnk));
  if (!pEntUnk) return S_OK;
  // Without the per-instance factory or the sources object there are no per-instance properties.
  auto* factory = OPMPerInstancePropertyExtensionFactory::cast(
      AcDbDatabase::desc()->queryX(OPMPerInstancePropertyExtensionFactory::desc()));
  auto* sources = OPMPerInstancePropertySources::cast(
      AcDbDatabase::desc()->queryX(OPMPerInstancePropertySources::desc()));
  OPMPerInstancePropertyExtension* extension =
      factory ? factory->CreateOPMPerInstancePropertyExtension(pEnt->isA()) : nullptr;
  if (!extension || !sources) return S_OK;
  ScopedVariant names;
  if (!extension->GetObjectPropertySourceNames(pEntUnk, &names) || names.vt != (VT_ARRAY | VT_BSTR))
    return S_OK;

  LONG upper = -1;
  SafeArrayGetUBound(names.parray, 1, &upper);
  for (LONG i = 0; i <= upper; ++i) {
    ScopedVariant name;
    if (FAILED(SafeArrayGetElement(names.parray, &i, &name.bstrVal))) continue;
    name.vt = VT_BSTR;
    IPropertySource* pPS = sources->GetPropertySourceAPI(name.bstrVal);
    if (!pPS) continue;  // a name without a registered source
    ScopedVariant props;
    ERRCONTINUE2(pPS->GetProperties(pEntUnk, &props));
    if (props.vt != (VT_ARRAY | VT_UNKNOWN)) continue;
    LONG last = -1;
    SafeArrayGetUBound(props.parray, 1, &last);
    for (LONG n = 0; n <= last; ++n) {
      ComOut<IUnknown> pUnk;
      ERRCONTINUE2(SafeArrayGetElement(props.parray, &n, &pUnk));
      ComOut<IDynamicProperty> pDP;
      if (pUnk) pUnk->QueryInterface(IID_IDynamicProperty, reinterpret_cast<void**>(&pDP));
      KvAlienProperty prop;
      if (readDynamicProperty(pEnt, pDP, prop) == S_OK) m_props.Add(prop);
    }
  }
  return S_OK;
}

HRESULT CKvUnknownEntity::refreshProperties() {
  AcDbObject* object = nullptr;
  const Acad::ErrorStatus opened =
      acdbOpenObject(object, gIdsManager.getIdByKvsId(getWorkID()), AcDb::kForRead);
  if (opened != Acad::eOk) return static_cast<HRESULT>(opened);
  if (AcDbEntity* entity = AcDbEntity::cast(object)) readProperties(entity);
  return static_cast<HRESULT>(object->close());
}

int CKvUnknownEntity::findProperty(const KvsStringW& name) {
  if (m_propsDirty) refreshProperties();
  for (int i = m_props.GetSize() - 1; i >= 0; --i)
    if (m_props[i].name.CompareNoCase(name) == 0) return i;
  return -1;
}

HRESULT CKvUnknownEntity::getProperties(KvsArray<KvsStringW>& names, DWORD /*flags*/) {
  if (m_propsDirty) refreshProperties();
  names.RemoveAll();
  for (int i = m_props.GetSize() - 1; i >= 0; --i) names.Add(m_props[i].name);
  return S_OK;
}

HRESULT CKvUnknownEntity::getProperty(const KvsStringW& name, DWORD /*flags*/, KVSVariant& value) {
  value.Clear();
  if (const int at = findProperty(name); at >= 0) {
    value = m_props[at].value;
    return S_OK;
  }
  if (name.CompareNoCase(u"Name") != 0) return E_FAIL;
  value = m_className;
  return S_OK;
}

HRESULT CKvUnknownEntity::getPropertyInfo(const KvsStringW& name, DWORD /*flags*/, KvPropertyInfo& info) {
  const int at = findProperty(name);
  if (at < 0) return E_FAIL;
  info.flags = m_props[at].readOnly ? 1 : 0;
  info.displayName = m_props[at].name;
  info.description = m_props[at].name;
  return S_OK;
}

HRESULT CKvUnknownEntity::setProperty(const KvsStringW& name, DWORD /*flags*/, const KVSVariant& value) {
  const int at = findProperty(name);
  if (at < 0 || m_props[at].readOnly) return E_INVALIDARG;
  const KvsStringW recordName = m_props[at].name;

  const MObjPtr<CKvDbEntity> pDbEnt = kvs::gate::ImplementingObject(owner());
  if (!pDbEnt) return E_FAIL;
  const AcDbObjectId hostId = pDbEnt.p->m_acadId;
  MObjPtr<IPropertyManager> pPM;
  AcDbEntity* pEnt = nullptr;
  if (SUCCEEDED(OpenObject(pEnt, hostId, AcDb::kForWrite)) && pEnt) {
    pPM = PropertyManagerOf(pEnt);
    CloseObject(pEnt);
  }
  if (!pPM) return E_FAIL;

  LONG iCount = 0;
  ERRRET2(pPM.p->GetDynamicPropertyCount(&iCount));
  ComOut<IDynamicProperty> found;
  ScopedVariant var;
  for (LONG l = 0; l < iCount && !found; ++l) {
    ComOut<IDynamicProperty> pP;
    ERRCONTINUE2(pPM.p->GetDynamicProperty(l, &pP));
    BSTR bstr = nullptr;
    ERRCONTINUE2(pP.p->GetDisplayName(&bstr));
    const bool same = recordName.CompareNoCase(static_cast<const WCHAR*>(bstr)) == 0;
    SysFreeString(bstr);
    if (!same) continue;
    VariantClear(&var);
    ERRCONTINUE2(pP.p->GetValue(pDbEnt.p->m_acadId.oldId(), &var));
    found.p = pP.p;
    pP.p = nullptr;
  }
  // A record a per-instance source gave has no property of the manager to write through.
  if (!found) return E_FAIL;
  if (!StoreInKind(var, value)) return E_INVALIDARG;

  const HRESULT hr = found->SetValue(hostId.asOldId(), var);
  if (hr != S_OK) return hr;
  if (SUCCEEDED(OpenObject(pEnt, hostId, AcDb::kForRead)) && pEnt) {
    readProperties(pEnt);
    CloseObject(pEnt);
  }
  return S_OK;
}
