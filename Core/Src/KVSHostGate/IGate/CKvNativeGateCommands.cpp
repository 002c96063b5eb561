// The native gate's command slots: registering, running and cancelling commands, direct deletion and
// the toolbar switch.
#include "IGate/CKvNativeGate.h"

#include "Commands/CKvCommandRegistry.h"
#include "EventsCaller/CEventsCaller.h"
#include "KVSHostGate/KvShowToolbar.h"
#include "Managers/CloseObject.h"
#include "Managers/IdLinkMap.h"
#include "Managers/OpenObject.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypInput.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <Host/AcAp.h>
#include <Host/AcEdInput.h>

namespace {

constexpr double kPi = 3.141592653589793;

// An interface pointer released at the end of its scope.
template <class T>
struct Held {
  T* p = nullptr;
  Held() = default;
  explicit Held(T* pointer) : p(pointer) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (p) p->Release();
  }
};

// The platform context's interactive input service, or none.
IEntityMonitor* InputService() { return gpKvContext ? gpKvContext->GetEntityMonitor() : nullptr; }

// The gate whose window-message filter is registered with the host.
CKvNativeGate* gFilterGate = nullptr;

// The module's one window-message filter: the platform's callback decides.
bool AcedFilterWinMsgFunc(MSG* message) {
  if (!gFilterGate) return false;
  const KvsMessageFilterProc callback = gFilterGate->messageFilter();
  return callback && callback(message, gFilterGate->messageFilterContext()) != 0;
}

}  // namespace

HRESULT CKvNativeGate::Measure(double& value, const WCHAR* prompt, std::int32_t mode) {
  Held<IEntityMonitor> pM(InputService());
  RETERRIF(!pM.p, E_FAIL);
  if (mode == 1) return pM.p->GetDistance(prompt, value);
  if (mode != 4) return E_INVALIDARG;
  double angle = value * kPi / 180.0;
  const HRESULT hr = pM.p->GetAngle(prompt, angle);
  if (hr == S_OK) value = angle * 180.0 / kPi;
  return hr;
}

HRESULT CKvNativeGate::SelectObjects(KvsArray<kvsWorkID>& ids, bool single, const WCHAR* prompt,
                                     KvGePoint3d* pickPoint, KvsEntityGeometry* geometry) {
  Held<IEntityMonitor> pM(InputService());
  RETERRIF(!pM.p, E_UNEXPECTED);
  ids.RemoveAll();
  if (!single) return pM.p->SelectEntities(prompt, ids);
  kvsWorkID picked;
  const HRESULT hr = pM.p->SelectEntity(prompt, picked, pickPoint, geometry);
  if (hr == S_OK) {
    try {
      ids.Add(picked);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }
  return hr;
}

HRESULT CKvNativeGate::RegisterCommand(kvsCmd* command) {
  if (!gpKvCommandRegistry) return E_FAIL;
  return gpKvCommandRegistry->RegisterCommand(command);
}

HRESULT CKvNativeGate::ExecuteCommand(const WCHAR* commandLine, bool addPrefix, void* argument, bool noUnderscore) {
  // The line may live in a buffer that the command run overwrites: the registry gets a copy.
  const KvsStringW line(commandLine);
  if (gpKvCommandRegistry) gpKvCommandRegistry->ExecuteCommand(line.GetString(), addPrefix, argument, noUnderscore);
  return S_OK;
}

HRESULT CKvNativeGate::CancelCurCommand() {
  if (!gpKvObjManager || !gpKvObjManager->_slot43()) return S_OK;
  if (AcApDocManager* manager = acDocManager) {
    if (AcApDocument* document = manager->curDocument())
      manager->sendStringToExecute(document, u"\x1b", true, false, true);
  }
  // Focus and an empty message, twice, let the host's window leave any modal input loop.
  const HWND mainWindow = GetMainWnd();
  for (int i = 0; i < 2; ++i) {
    SetFocus(mainWindow);
    PostMessageW(mainWindow, WM_NULL, 0, 0);
  }
  SetFocus(mainWindow);
  if (gpKvCommandRegistry) gpKvCommandRegistry->SetCancel();
  return S_OK;
}

HRESULT CKvNativeGate::DoDirectDelete(const kvsWorkID& id, const KvsArray<kvsWorkID>* ids) {
  try {
    if (ids)
      gDirectDeleteIds.Append(*ids);
    else
      gDirectDeleteIds.Add(id);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (gEventsCaller.m_nCommandDepth == 0) {
    // No host command runs: the platform's erase command works the waiting objects off.
    return ExecuteCommand(u"EraseObj", true, nullptr, false);
  }
  for (int i = 0; i < gDirectDeleteIds.GetSize(); ++i) {
    AcDbObject* object = nullptr;
    if (OpenObject(object, gIdsManager.getIdByKvsId(gDirectDeleteIds[i]), AcDb::kForWrite) != S_OK || !object)
      continue;
    object->erase();
    CloseObject(object);
  }
  gDirectDeleteIds.RemoveAll();
  return S_OK;
}

HRESULT CKvNativeGate::SetToolbarVisible(const WCHAR* toolbarName, bool visible, bool flag2, bool flag3) {
  return KvShowToolbar(toolbarName, visible, flag2, flag3);
}

bool CKvNativeGate::OwnsHostFilter(const CKvNativeGate* gate) {
  return gFilterGate == gate;
}

HRESULT CKvNativeGate::SetMessageFilter(BOOL* installed, KvsMessageFilterProc filter, void* context) {
  RETERRIF(m_pMsgFilter, E_ACCESSDENIED);
  RETERRIF(!acedRegisterFilterWinMsg(AcedFilterWinMsgFunc), E_FAIL);
  if (installed) *installed = 1;
  m_pMsgFilter = filter;
  m_pMsgFilterContext = context;
  gFilterGate = this;
  return S_OK;
}

HRESULT CKvNativeGate::RemoveMessageFilter() {
  m_pMsgFilter = nullptr;
  m_pMsgFilterContext = nullptr;
  acedRemoveFilterWinMsg(AcedFilterWinMsgFunc);
  if (gFilterGate == this) gFilterGate = nullptr;
  return S_OK;
}

HRESULT CKvNativeGate::Message(const WCHAR* text) {
  acutPrintf(u"\n");
  // The text is printed as it is, never read as a format.
  acutPrintf(u"%s", text ? text : u"");
  return S_OK;
}
