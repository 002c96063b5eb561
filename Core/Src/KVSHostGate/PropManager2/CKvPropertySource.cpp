// The property source: from the selected host object through its platform id to the platform object's
// property objects.
#include "PropManager2/CKvPropertySource.h"

#include "EventsCaller/CEventsCaller.h"
#include "Managers/IdLinkMap.h"
#include "PropManager2/GetAcadProps.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <KvsPtr.h>

#include <Host/AcAutomation.h>
#include <Windows/SafeArray.h>
#include <Windows/Strings.h>

#include <cstring>
#include <new>

namespace {

constexpr const char* kSourceName = "KvPropertySource";
// While the host's quick-select runs, the palette shows no platform properties (exact name).
constexpr const WCHAR* kQuickSelect = u"QSELECT";

// Gives back the one reference of every object in the array.
void ReleaseAll(KvsArray<IUnknown*>& arr) {
  for (std::int32_t i = 0; i < arr.GetSize(); ++i) arr[i]->Release();
  arr.RemoveAll();
}

}  // namespace

HRESULT CKvPropertySource::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != IID_IPropertySource) return E_NOINTERFACE;
  *object = static_cast<IPropertySource*>(this);
  AddRef();
  return S_OK;
}

ULONG CKvPropertySource::AddRef() { return ++m_references; }

ULONG CKvPropertySource::Release() {
  if (--m_references != 0) return m_references;
  delete this;
  return 0;
}

HRESULT CKvPropertySource::get_Name(BSTR* name) {
  if (!name) return E_POINTER;
  const int length = static_cast<int>(std::strlen(kSourceName));
  const int units = MultiByteToWideChar(CP_ACP, 0, kSourceName, length, nullptr, 0);
  *name = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (!*name) return E_OUTOFMEMORY;
  MultiByteToWideChar(CP_ACP, 0, kSourceName, length, *name, units);
  return S_OK;
}

HRESULT CKvPropertySource::GetProperties(IUnknown* object, VARIANT* properties) {
  if (gEventsCaller.m_strCommand == kQuickSelect) return S_FALSE;
  if (!object || !properties) return E_POINTER;

  MObjPtr<IAcadBaseObjectIdentity> pAcObj;
  object->QueryInterface(IID_IAcadBaseObjectIdentity, reinterpret_cast<void**>(&pAcObj.p));
  RETERRIF(!pAcObj.p, E_NOINTERFACE);
  AcDbObjectId idAcad;
  ERRRET2(pAcObj.p->GetObjectId(&idAcad));
  kvsWorkID id;
  RETERRIF(!gpIdsManager->LookupByAcadId(idAcad, id, false), E_FAIL);

  // The platform object's entity part; a missing object or one without it gives a null source below.
  MComQIPtr<IKvDbEntity, &IID_IKvDbEntity> pEnt;
  IKvObject* platformObject = nullptr;
  if (gpKvObjManager) gpKvObjManager->GetObjectByID(id, &platformObject);
  if (platformObject) {
    pEnt = platformObject;
    platformObject->Release();
  }

  KvsArray<IUnknown*> arr;
  ERRRET2(GetAcadProps(pEnt.p, arr));
  if (arr.GetSize() == 0) return E_FAIL;

  SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 0, static_cast<ULONG>(arr.GetSize()));
  void* data = nullptr;
  if (!array || FAILED(SafeArrayAccessData(array, &data))) {
    if (array) SafeArrayDestroy(array);
    ReleaseAll(arr);
    return E_OUTOFMEMORY;
  }
  // The array takes over each object's reference.
  auto** elements = static_cast<IUnknown**>(data);
  for (std::int32_t i = 0; i < arr.GetSize(); ++i) elements[i] = arr[i];
  SafeArrayUnaccessData(array);
  properties->vt = VT_ARRAY | VT_UNKNOWN;
  properties->parray = array;
  return S_OK;
}

IPropertySource* CreateKvPropertySource() { return new (std::nothrow) CKvPropertySource; }
