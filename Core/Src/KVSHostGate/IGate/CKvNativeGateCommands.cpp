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
#include <Windows/User.h>
#include <Windows/WindowPos.h>

#include <Host/AcAp.h>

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
