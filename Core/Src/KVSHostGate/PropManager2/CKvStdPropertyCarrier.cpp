// The standard property carrier: names from the standard property table, values through its getters.
//
// Implementation notes: with caching on, the value list is filled block by block (General, then the
// key's own) and kept for the carrier's life; a block counts as missing while its first (General) or
// last (own) value is still empty, so a getter that leaves its value empty has its block read again on
// the next request. The platform object asked for foreign interfaces is looked up anew on every query,
// between a begin-batch and end-batch pair of the object manager, and the re-entry guard keeps a
// platform object that asks the carrier back from looping.
#include "PropManager2/CKvStdPropertyCarrier.h"

#include "Managers/IdLinkMap.h"
#include "EventsCaller/CEventsCaller.h"
#include "PropManager2/PropertyState.h"
#include "PropManager2/StdPropertyKeys.h"
#include "PropManager2/StdPropertyMaps.h"

#include <IKvNativeGate.h>
#include <KT/KtObject.h>
#include <KvTyp/KvTyp.h>
#include <KvsDebug.h>

#include <Host/AcDb.h>
#include <Host/AcDbBlockReference.h>
#include <Host/AcDbSymbolTables.h>

#include <cstdint>

namespace {

// How many General values the key shows: Thickness only for the six keys with thickness.
int GeneralCountOf(REFGUID key) {
  return HasGeneralThickness(key) ? kStdGeneralCount : kStdGeneralCount - 1;
}

bool HasGeneral(DWORD group) {
  return (group & KVS_PROPERTY_GROUP_GENERAL) != 0;
}
bool HasOwn(DWORD group) {
  return (group & KVS_PROPERTY_GROUP_OWN) != 0;
}

// The index of "Thickness" in the General entry, looked up on first use.
std::uint32_t ThicknessIndex(const StdPropertyClassEntry& general) {
  std::uint32_t& index = gPropertyState.thicknessIndex;
  if (index == 0xFFFFFFFFu) {
    const std::uint32_t* found = general.indexByName.PLookup(KvsStringW(u"Thickness"));
    if (found) index = *found;
  }
  return index;
}

}  // namespace

MComQIPtr<IKvObject, &IID_IKvObject> CKvStdPropertyCarrier::Create(REFGUID key, const kvsWorkID& workId) {
  auto* made = new CKvStdPropertyCarrier();
  MComQIPtr<IKvObject, &IID_IKvObject> carrier(static_cast<IKvObject*>(made));  // the first reference
  made->bind(workId, key);
  return carrier;
}

// ---- IKvPropertySource ---------------------------------------------------------------------------

HRESULT CKvStdPropertyCarrier::getProperties(KvsArray<KvsStringW>& names, DWORD group) {
  if (HasGeneral(group)) {
    if (const StdPropertyClassEntry* general = FindStdPropertyClass(kStdPropertyKeyGeneral)) {
      const bool thick = HasGeneralThickness(m_key);
      if (thick) names.RemoveAll();
      const int count = GeneralCountOf(m_key) < general->names.GetSize() ? GeneralCountOf(m_key)
                                                                         : general->names.GetSize();
      for (int i = 0; i < count; ++i) names.Add(general->names[i]);
    }
  }
  if (HasOwn(group)) {
    if (const StdPropertyClassEntry* own = FindStdPropertyClass(m_key))
      for (int i = 0; i < own->names.GetSize(); ++i) names.Add(own->names[i]);
  }
  return S_OK;
}

HRESULT CKvStdPropertyCarrier::getProperty(const KvsStringW& name, DWORD group, KVSVariant& value) {
  if (!HasGeneral(group) && !HasOwn(group)) return E_FAIL;
  const bool general = HasGeneral(group);
  const StdPropertyClassEntry* entry = FindStdPropertyClass(general ? kStdPropertyKeyGeneral : m_key);
  if (!entry) return E_FAIL;

  if (gbCacheStdProperties) {
    const HRESULT filled = FillValues(group);
    const std::uint32_t* position = entry->positionByName.PLookup(name);
    if (!position) return E_FAIL;
    if (general && name == KvsStringW(u"Thickness") && !HasGeneralThickness(m_key)) return E_FAIL;
    // The General entry's positions are those of the General block; read as the own group of a carrier
    // keyed by it, the own values follow that block.
    std::uint32_t at = *position;
    if (!general && entry == FindStdPropertyClass(kStdPropertyKeyGeneral)) at += GeneralCountOf(m_key);
    if (FAILED(filled) || at >= static_cast<std::uint32_t>(m_values.GetSize())) return E_FAIL;
    value = m_values[static_cast<int>(at)];
    return S_OK;
  }

  const std::uint32_t* index = entry->indexByName.PLookup(name);
  if (!index || *index >= static_cast<std::uint32_t>(entry->getters.GetSize())) return E_FAIL;
  if (general && *index == ThicknessIndex(*entry) && !HasGeneralThickness(m_key)) return E_FAIL;
  AcDbEntity* pEnt = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pEnt, m_id, AcDb::kForRead), E_FAIL);
  entry->getters[static_cast<int>(*index)](pEnt, value);
  pEnt->close();
  return S_OK;
}

HRESULT CKvStdPropertyCarrier::FillValues(DWORD group) {
  if (m_values.GetSize() != 0) {
    const bool generalMissing = HasGeneral(group) && m_values[0].GetType() == KVSVariant::kKvsEmpty;
    const bool ownMissing = HasOwn(group) && m_values[m_values.GetSize() - 1].GetType() == KVSVariant::kKvsEmpty;
    if (!generalMissing && !ownMissing) return S_OK;
  }
  const StdPropertyClassEntry* own = FindStdPropertyClass(m_key);
  if (!own) return E_FAIL;
  AcDbEntity* pEnt = nullptr;
  RETERRIF(Acad::eOk != acdbOpenObject(pEnt, m_id, AcDb::kForRead), E_FAIL);

  const int count = GeneralCountOf(m_key);
  if (m_values.GetSize() == 0) m_values.SetSize(own->getters.GetSize() + count);
  if (HasGeneral(group)) {
    // The General rows' rules, in the order of the General names.
    if (const StdPropertyClassEntry* general = FindStdPropertyClass(kStdPropertyKeyGeneral))
      for (int i = 0; i < count && i < general->getters.GetSize(); ++i) general->getters[i](pEnt, m_values[i]);
  }
  if (HasOwn(group)) {
    for (int p = count, k = 0; p < m_values.GetSize() && k < own->getters.GetSize(); ++p, ++k)
      own->getters[k](pEnt, m_values[p]);
  }
  pEnt->close();
  return S_OK;
}

HRESULT CKvStdPropertyCarrier::getPropertyInfo(const KvsStringW& name, DWORD /*group*/, KvPropertyInfo& info) {
  if (!FindStdPropertyInfo(name, info)) return E_FAIL;
  if (name == KvsStringW(u"Path")) {
    // A block that is not an external reference has no path to show.
    AcDbBlockReference* reference = nullptr;
    if (acdbOpenObject(reference, m_id, AcDb::kForRead) == Acad::eOk) {
      AcDbBlockTableRecord* block = nullptr;
      if (acdbOpenObject(block, reference->blockTableRecord(), AcDb::kForRead) == Acad::eOk) {
        if (!block->isFromExternalReference()) info.flags |= KVS_PROPERTY_HIDDEN | KVS_PROPERTY_DISABLED;
        block->close();
      }
      reference->close();
    }
  }
  return S_OK;
}

// ---- IKvPropertyCarrier --------------------------------------------------------------------------

HRESULT CKvStdPropertyCarrier::bind(const kvsWorkID& id, const GUID& kindId) {
  m_id = gIdsManager.getIdByKvsId(id);
  m_key = kindId;
  return S_OK;
}

// ---- IKvObject -----------------------------------------------------------------------------------

const kvsWorkID& CKvStdPropertyCarrier::getWorkID() {
  m_workId = gIdsManager.getKvsIdByAcadId(m_id, true);
  return m_workId;
}

HRESULT CKvStdPropertyCarrier::QueryInterface(REFIID riid, void** ppv) {
  const HRESULT hr = IKvPropertyCarrier::QueryInterface(riid, ppv);
  if (SUCCEEDED(hr) || !ppv || (GetKtStatus() & KT_STATUS_REENTRY_GUARD)) return hr;
  const MComQIPtr<IKvObject, &IID_IKvObject> object = PlatformObject();
  if (!object) return E_NOINTERFACE;
  return QueryOwner(object.p, riid, ppv);
}

bool CKvStdPropertyCarrier::isKindOf(REFIID id) {
  if (IKvPropertyCarrier::isKindOf(id)) return true;
  if (GetKtStatus() & KT_STATUS_REENTRY_GUARD) return false;
  const MComQIPtr<IKvObject, &IID_IKvObject> object = PlatformObject();
  if (!object) return false;
  // Guarded like a passed-on query: a platform object that asks the carrier back gets its own answer.
  SetKtStatusBits(KT_STATUS_REENTRY_GUARD);
  bool kind = false;
  try {
    kind = object->isKindOf(id);
  } catch (...) {
    kind = false;
  }
  ClearKtStatusBits(KT_STATUS_REENTRY_GUARD);
  return kind;
}

MComQIPtr<IKvObject, &IID_IKvObject> CKvStdPropertyCarrier::PlatformObject() {
  MComQIPtr<IKvObject, &IID_IKvObject> object;
  if (!gpKvObjManager || !gpKvNativeGate) return object;
  if (gpKvObjManager->GetMode() != 0 || gpKvObjManager->IsRefreshSuspended()) return object;
  gpKvObjManager->BeginBatch(nullptr);
  try {
    object = gpKvNativeGate->QueryObject(getWorkID(), kvsWorkID());
  } catch (...) {
    LOGERR(E_UNEXPECTED);
    object.Release();
  }
  gpKvObjManager->EndBatch();
  return object;
}
