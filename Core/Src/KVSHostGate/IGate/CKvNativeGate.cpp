// The native gate: construction, the factories of service objects, the host window and the ids of
// dimensions read from files.
#include "IGate/CKvNativeGate.h"

#include "Constraints2d/C2dConstrMan.h"
#include "EventsCaller/KvCreateEntityMonitor.h"
#include "GraphicsManager/CKvsGraphics3.h"
#include "IGate/CKvsProgress.h"
#include "Palette/CAcadTabManager.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypServices.h>

#include <Host/AcAp.h>
#include <Host/AcDb.h>

CKvNativeGate::CKvNativeGate() : m_pPrevGate(gpKvNativeGate) {
  gpKvNativeGate = this;
}

CKvNativeGate::~CKvNativeGate() {
  // The host must not call a filter of a gate that is gone.
  if (m_pMsgFilter || OwnsHostFilter(this)) RemoveMessageFilter();
  gpKvNativeGate = m_pPrevGate;
  m_readDimIds.RemoveAll();
  KVSPOSITION position = m_workSets.GetStartPosition();
  while (position) {
    AcDbDatabase* const* database = nullptr;
    KvsWorkSetIds** ids = nullptr;
    m_workSets.GetNextAssoc(position, database, ids);
    delete *ids;
  }
  m_workSets.RemoveAll();
}

HRESULT CKvNativeGate::GetUnitFactor(double& factor, std::int32_t formatCode) {
  if (!gpKvFormatManager) return E_UNEXPECTED;
  factor = gpKvFormatManager->GetUnitFactor(formatCode, 0);
  return S_OK;
}

DWORD CKvNativeGate::getPlatformVersion() {
  const AcDbHostApplicationServices* services = acdbHostApplicationServices();
  const DWORD major = static_cast<DWORD>(services->releaseMajorVersion());
  const DWORD minor = static_cast<DWORD>(services->releaseMinorVersion());
  return ((major << 8) | (minor & 0xFF)) << 16;
}

IKv3dConstraintsManager* CKvNativeGate::Get3dConstraintsManager(const kvsWorkID& scopeId) {
  return gp3dSite ? gp3dSite->Get3dConstraintsManager(scopeId) : nullptr;
}

HWND CKvNativeGate::GetMainWnd() {
  return adsw_acadMainWnd();
}

IEntityMonitor* CKvNativeGate::GetEntityMonitor() {
  return KvCreateEntityMonitor();
}

IKvsProgress* CKvNativeGate::GetProgress() {
  return KvCreateProgress();
}

IKvsGraphics* CKvNativeGate::GetGraphics() {
  return NewKvsGraphics3();
}

IKvTabManager* CKvNativeGate::GetTabManager() {
  return &gAcadTabManager;
}

IKvs2dConstraintsManager* CKvNativeGate::Get2dConstraintsManager(const kvsWorkID& scopeId, const KvGePlane* plane) {
  // A manager without a group yet (S_FALSE) makes one on its first creating call.
  C2dConstrMan* manager = new C2dConstrMan(plane);
  if (!manager) return nullptr;
  if (FAILED(manager->init(scopeId, false))) {
    manager->Release();
    return nullptr;
  }
  return manager;
}

void CKvNativeGate::AddReadDimID(const kvsWorkID& id) {
  try {
    m_readDimIds.Add(id);
  } catch (...) {
    // The set could not grow: the id stays unnoted.
  }
}

HRESULT CKvNativeGate::GetReadDimIDs(KvsArray<kvsWorkID>& ids) {
  try {
    m_readDimIds.CopyTo(ids);
  } catch (...) {
    ids.RemoveAll();
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CKvNativeGate::ClearReadDimIDs() {
  m_readDimIds.RemoveAll();
  return S_OK;
}
