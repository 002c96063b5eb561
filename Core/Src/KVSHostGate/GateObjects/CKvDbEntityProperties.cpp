// The property source of a platform entity over a host entity: the common family answered from the host
// entity and the standard family through the entity's property carrier; the field family is passed to
// the field half (CKvDbEntityFields.cpp).
#include <CKvDbEntity.h>

#include "GateObjects/EntityPropertyCarrier.h"
#include "GateObjects/EntityQueries.h"
#include "KVSHostGate/KvModuleEntities.h"
#include "Managers/CloseObject.h"
#include "Managers/OpenObject.h"
#include "PropManager2/StdPropertyMaps.h"
#include "PropManager2/StyleNameQueries.h"

#include <IKvEntities.h>
#include <KvTyp/KvTypValues.h>
#include <KvsDebug.h>
#include <KvsIds.h>

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>

namespace {

constexpr DWORD kFieldNameBits = KVS_PROPERTY_FIELD_VALUE | KVS_PROPERTY_FIELD_CODE;
constexpr DWORD kFieldBits = KVS_PROPERTY_FIELD_VALUE | KVS_PROPERTY_FIELD_CODE | KVS_PROPERTY_FIELD_LINK;

const KvsStringW kNameProperty(u"Name");
const KvsStringW kThicknessProperty(u"Thickness");
const KvsStringW kTransparencyProperty(u"Transparency");

bool IsNamed(const KvsStringW& name, const KvsStringW& property) { return name.CompareNoCase(property) == 0; }

// Appends from to names; into an empty list it moves from's block rather than copying each name.
void AppendNames(KvsArray<KvsStringW>& names, KvsArray<KvsStringW>& from) {
  if (names.GetSize() == 0)
    names.Swap(from);
  else
    names.Append(from);
}

// A part of one of the five kinds whose host entity has a thickness of its own.
bool IsThickKind(IKvEntity* part) {
  return part && (part->isKindOf(IID_IKvLine) || part->isKindOf(IID_IKvArc) || part->isKindOf(IID_IKvCircle) ||
                  part->isKindOf(IID_IKvPoint) || part->isKindOf(IID_IKvText));
}

}  // namespace

HRESULT CKvDbEntity::refreshCarrier() {
  return RefreshEntityCarrier(*this);
}

HRESULT CKvDbEntity::getProperties(KvsArray<KvsStringW>& names, DWORD flags) {
  if (flags & kFieldNameBits) return getFieldNames(names);
  IKvEntity* part = m_pSink.p;
  if (flags & KVS_PROPERTY_GROUP_GENERAL) {
    if (const StdPropertyClassEntry* general = FindStdPropertyClass(IID_IUnknown)) {
      if (IsThickKind(part)) {
        names = general->names;
      } else {
        // The last common name, Thickness, is one only the five kinds have.
        for (int i = 0; i + 1 < general->names.GetSize(); ++i) names.Add(general->names[i]);
      }
    }
  }
  if (flags & KVS_PROPERTY_GROUP_OWN) {
    refreshCarrier();
    if (PropertyCarrierPtr carrier = EntityCarrier(*this); carrier.p) {
      KvsArray<KvsStringW> own;
      if (SUCCEEDED(carrier->getProperties(own, KVS_PROPERTY_GROUP_OWN))) AppendNames(names, own);
    }
  }
  // The base replaces the list it is given: its names are gathered apart.
  KvsArray<KvsStringW> base;
  const HRESULT hr = CDbEntity::getProperties(base, flags & ~KVS_PROPERTY_GROUP_GENERAL);
  if (SUCCEEDED(hr)) AppendNames(names, base);
  return hr;
}

HRESULT CKvDbEntity::getProperty(const KvsStringW& name, DWORD flags, KVSVariant& value) {
  if (flags & kFieldBits) return getFieldProperty(name, flags, value);
  IKvEntity* part = m_pSink.p;
  if (flags & KVS_PROPERTY_GROUP_OWN) {
    if (m_acadId && part && IsNamed(name, kNameProperty)) {
      AcDbObject* pObj = nullptr;
      if (FAILED(OpenObject(pObj, m_acadId, AcDb::kForRead)) || !pObj) {
        ReportError(E_FAIL, u"RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pObj, m_acadId, AcDb::kForRead) ",
                    __FILE__, __LINE__);
        return E_FAIL;
      }
      const bool blockReference = AcDbBlockReference::cast(pObj) != nullptr;
      const bool moduleClass = IsModuleEntity(pObj);
      const KvsStringW className(pObj->isA()->name());
      CloseObject(pObj);
      // The block-reference part opens the reference itself.
      if (blockReference) return part->getProperty(name, flags, value);
      if (!moduleClass) {
        value = KVSVariant(className);
        return S_OK;
      }
    } else {
      refreshCarrier();
      if (PropertyCarrierPtr carrier = EntityCarrier(*this); carrier.p)
        if (SUCCEEDED(carrier->getProperty(name, flags, value))) return S_OK;
      if (part && part->isKindOf(IID_IKvBlockRef) && SUCCEEDED(part->getProperty(name, flags, value))) return S_OK;
    }
  }
  if ((flags & KVS_PROPERTY_GROUP_GENERAL) && part) {
    const bool thickness = IsNamed(name, kThicknessProperty) && IsThickKind(part);
    const bool transparency = IsNamed(name, kTransparencyProperty);
    if (thickness || transparency) {
      AcDbEntity* pEnt = nullptr;
      if (FAILED(OpenObject(pEnt, m_acadId, AcDb::kForRead)) || !pEnt) {
        ReportError(E_FAIL, u"RETERRIF marco, expr: Acad::eOk != acdbOpenObject(pEnt, m_acadId, AcDb::kForRead) ",
                    __FILE__, __LINE__);
        return E_FAIL;
      }
      if (thickness)
        value = KVSVariant(GetEntityThickness(pEnt));
      else
        value = KVSVariant(GetTransparencyText(pEnt));
      CloseObject(pEnt);
      return S_OK;
    }
  }
  return CDbEntity::getProperty(name, flags, value);
}

HRESULT CKvDbEntity::setProperty(const KvsStringW& name, DWORD flags, const KVSVariant& value) {
  if (!(flags & kFieldBits)) return CDbEntity::setProperty(name, flags, value);
  return setFieldProperty(name, flags, value);
}

HRESULT CKvDbEntity::getPropertyInfo(const KvsStringW& name, DWORD flags, KvPropertyInfo& info) {
  if (flags & KVS_PROPERTY_GROUP_OWN) {
    refreshCarrier();
    if (PropertyCarrierPtr carrier = EntityCarrier(*this); carrier.p)
      if (SUCCEEDED(carrier->getPropertyInfo(name, flags, info))) return S_OK;
  }
  if (flags & KVS_PROPERTY_GROUP_GENERAL) return FindStdPropertyInfo(name, info) ? S_OK : E_FAIL;
  return CDbEntity::getPropertyInfo(name, flags, info);
}
