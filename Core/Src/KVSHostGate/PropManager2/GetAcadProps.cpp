// The platform's property descriptions read and turned into property objects by kind.
#include "PropManager2/GetAcadProps.h"

#include "PropManager2/CKVSDialogProperty.h"
#include "PropManager2/CKVSEnumProperty.h"
#include "PropManager2/CKVSProperty.h"
#include "PropManager2/CKVSScaleProperty.h"
#include "PropManager2/PropertyState.h"

#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>
#include <MFC/Atl.h>

#include <Host/AcDb.h>

bool gbInGetAcadProps = false;

const KvsArray<KvsStringW>& WorkingLinetypeNames() {
  CKvLinetypeList& list = gPropertyState.linetypes;
  list.Init(acdbHostApplicationServices()->workingDatabase(), true);
  return list.GetNames();
}

namespace {

constexpr DWORD kGroups[] = {KVS_PROPERTY_GROUP_OWN, KVS_PROPERTY_GROUP_2, KVS_PROPERTY_GROUP_3};

// gbInGetAcadProps set for its lifetime, also when the platform throws.
class ListingNames {
 public:
  ListingNames() { gbInGetAcadProps = true; }
  ~ListingNames() { gbInGetAcadProps = false; }
  ListingNames(const ListingNames&) = delete;
  ListingNames& operator=(const ListingNames&) = delete;
};

// The gate's own emptying of a description: every field but `other` back to its default.
void Reset(KvPropertyInfo& info) {
  info.kind = 0;
  info.flags = 0;
  info.values.Clear();
  info.displayName.Empty();
  info.description.Empty();
  info.category.Empty();
  info.dialogFunction = nullptr;
  info.precision = 255;
}

// The kind a value of kind 0 is shown as; 0 for a value the palette cannot show.
std::int32_t KindOfValue(const KVSVariant& value) {
  switch (value.GetType()) {
    case KVSVariant::kKvsInt:
      return 1;
    case KVSVariant::kKvsReal:
      return 2;
    case KVSVariant::kKvsString:
      return 3;
    case KVSVariant::kKvsBool:
      return 4;
    default:
      return 0;
  }
}

enum class ObjectClass { kNone, kProperty, kEnum, kScale, kDialog };

// A new object of class T, one reference, initialised and appended (and handed out through made when
// asked); E_OUTOFMEMORY when it cannot be made.
template <class T>
HRESULT Append(IKvPropertySource* source, KvsArray<IUnknown*>& arr, const KvsStringW& name,
               const KvPropertyInfo& info, DWORD group, std::int32_t component, T** made = nullptr) {
  CComObject<T>* object = nullptr;
  if (FAILED(CComObject<T>::CreateInstance(&object)) || !object) return E_OUTOFMEMORY;
  object->AddRef();
  object->Init(name, info, component);
  object->m_Type = group;
  object->m_pPS = source;
  arr.Add(static_cast<IDynamicProperty*>(object));
  if (made) *made = object;
  return S_OK;
}

}  // namespace

HRESULT GetAcadProps(IKvPropertySource* pEnt, KvsArray<IUnknown*>& arr, bool nativeGate) {
  RETERRIF(!pEnt, E_INVALIDARG);
  KvsArray<KvsStringW> props;
  HRESULT hr = S_OK;
  {
    const ListingNames listing;
    hr = pEnt->getProperties(props, kGroups[0]);
  }
  if (hr == E_NOTIMPL) return S_FALSE;
  ERRRET(hr);

  // The other groups' names follow the first group's in the same array; their answers are not used.
  std::int32_t firstLimit = props.GetSize();
  std::int32_t secondLimit = firstLimit;
  {
    const ListingNames listing;
    pEnt->getProperties(props, kGroups[1]);
    secondLimit = props.GetSize();
    pEnt->getProperties(props, kGroups[2]);
  }

  const std::int32_t before = arr.GetSize();
  HRESULT made = S_OK;
  KvPropertyInfo info;
  for (std::int32_t i = 0; i < props.GetSize() && SUCCEEDED(made); ++i) {
    const DWORD ptype = i >= secondLimit ? kGroups[2] : i >= firstLimit ? kGroups[1] : kGroups[0];
    Reset(info);
    pEnt->getPropertyInfo(props[i], ptype, info);
    if (nativeGate ? !(info.flags & KVS_PROPERTY_NATIVE_GATE) : (info.flags & KVS_PROPERTY_HIDDEN)) continue;

    KVSVariant data;
    if (info.kind == 0) {
      ERRCONTINUE2(pEnt->getProperty(props[i], ptype, data));
      info.kind = KindOfValue(data);
      if (info.kind == 0) continue;
    } else if (info.kind == 43) {
      info.kind = 52;
    }
    if (info.displayName.IsEmpty()) info.displayName = props[i];
    if (info.description.IsEmpty()) info.description = info.displayName;
    if (nativeGate) info.flags |= KVS_PROPERTY_ASK_AGAIN;

    ObjectClass objectClass = ObjectClass::kNone;
    std::int32_t components = 1;
    switch (info.kind) {
      case 1: case 2: case 3: case 50: case 52: case 53: case 54: case 55:
        objectClass = ObjectClass::kProperty;
        break;
      case 37: case 38:
        objectClass = ObjectClass::kProperty;
        components = 2;
        break;
      case 40: case 41:
        objectClass = ObjectClass::kProperty;
        components = 3;
        break;
      case 4: case 5: case 6: case 7: case 49:
        objectClass = ObjectClass::kEnum;
        break;
      case 8:
        info.values.SetType(KVSVariant::kKvsStringArray);
        if (gpKvStyleManager) gpKvStyleManager->GetTextStyleNames(info.values.StringArray());
        objectClass = ObjectClass::kEnum;
        break;
      case 45:
        info.values.SetType(KVSVariant::kKvsStringArray);
        info.values.StringArray() = WorkingLinetypeNames();
        objectClass = ObjectClass::kEnum;
        break;
      case 20: case 24:
        if (info.values.GetType() == KVSVariant::kKvsIntArray) objectClass = ObjectClass::kEnum;
        break;
      case 21: case 25:
        if (info.values.GetType() == KVSVariant::kKvsRealArray) objectClass = ObjectClass::kEnum;
        break;
      case 22: case 26: case 56:
        if (info.values.GetType() == KVSVariant::kKvsStringArray) objectClass = ObjectClass::kEnum;
        break;
      case 27: case 34:
        if (pEnt->getProperty(props[i], ptype, data) == S_OK && data.GetType() == KVSVariant::kKvsReal)
          objectClass = ObjectClass::kScale;
        break;
      case 46:
        objectClass = ObjectClass::kDialog;
        break;
      case 47:
        if (info.dialogFunction) objectClass = ObjectClass::kDialog;
        break;
      default:
        break;
    }

    for (std::int32_t c = 0; c < components && SUCCEEDED(made); ++c) {
      const std::int32_t component = components == 1 ? 0 : c + 1;
      switch (objectClass) {
        case ObjectClass::kProperty:
          made = Append<CKVSProperty>(pEnt, arr, props[i], info, ptype, component);
          break;
        case ObjectClass::kEnum:
          made = Append<CKVSEnumProperty>(pEnt, arr, props[i], info, ptype, component);
          break;
        case ObjectClass::kScale: {
          CKVSScaleProperty* scale = nullptr;
          made = Append<CKVSScaleProperty>(pEnt, arr, props[i], info, ptype, component, &scale);
          if (scale) scale->FillScale(static_cast<double>(data));
          break;
        }
        case ObjectClass::kDialog:
          made = Append<CKVSDialogProperty>(pEnt, arr, props[i], info, ptype, component);
          break;
        case ObjectClass::kNone:
          break;
      }
    }
  }

  if (FAILED(made)) {
    // Nothing of this call stays: the objects made so far go, and the array is as the caller gave it.
    for (std::int32_t i = arr.GetSize() - 1; i >= before; --i) arr[i]->Release();
    if (arr.GetSize() > before) arr.RemoveAt(before, arr.GetSize() - before);
    RETERRIF(FAILED(made), E_OUTOFMEMORY);
  }
  return S_OK;
}
