// The native gate's selection slots: objects put into the host's pick-first selection.
#include "IGate/CKvNativeGate.h"

#include "Managers/IdLinkMap.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypGeometry.h>

#include <Host/AcEdSelection.h>

namespace {

// The object manager's mode in which the selection must not change.
constexpr DWORD kModeNoSelection = 2;

}  // namespace

HRESULT CKvNativeGate::AddToSelectionSet(const KvsArray<kvsComplexWorkID>& complexIds, bool replace) {
  if (gpKvObjManager && gpKvObjManager->GetMode() == kModeNoSelection) return E_UNEXPECTED;
  const int count = complexIds.GetSize();
  if (replace || count == 0) acedSSSetFirst(nullptr, nullptr);
  if (count == 0) return S_OK;
  ads_name set = {0, 0};
  if (acedSSGet(u"_I", nullptr, nullptr, nullptr, set) != RTNORM && acedSSAdd(nullptr, nullptr, set) != RTNORM)
    return E_FAIL;
  for (int i = count - 1; i >= 0; --i) {
    const AcDbObjectId hostId = gIdsManager.getIdByKvsId(complexIds[i].topId());
    ads_name entity = {0, 0};
    if (hostId.isNull() || acdbGetAdsName(entity, hostId) != Acad::eOk) continue;
    acedSSAdd(entity, set, set);
  }
  acedSSSetFirst(set, set);
  acedSSFree(set);
  return S_OK;
}

HRESULT CKvNativeGate::AddToSelectionSet(const KvsArray<kvsWorkID>& ids, bool replace) {
  KvsArray<kvsComplexWorkID> complexIds;
  try {
    complexIds.SetSize(ids.GetSize());
    for (int i = 0; i < ids.GetSize(); ++i) complexIds[i] = kvsComplexWorkID(ids[i]);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  return AddToSelectionSet(complexIds, replace);
}
