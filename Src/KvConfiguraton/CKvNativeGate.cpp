// The tool's stub native gate: what the platform libraries ask of a host, answered outside one.
#include "CKvNativeGate.h"

#include <MFC/Afx.h>

#include "CommandRegistry.h"

namespace {
constexpr DWORD kPlatformVersion = 0x1000000;
}  // namespace

DWORD CKvNativeGate::getPlatformVersion() {
  return kPlatformVersion;
}

HWND CKvNativeGate::GetMainWnd() {
  CWnd* mainWindow = AfxGetMainWnd();
  return mainWindow ? mainWindow->GetSafeHwnd() : nullptr;
}

IKvsProgress* CKvNativeGate::GetProgress() {
  return nullptr;
}

HRESULT CKvNativeGate::RegisterCommand(kvsCmd* command) {
  return gCommandRegistry.RegisterCommand(command);
}

HRESULT CKvNativeGate::ExecuteCommand(const WCHAR* commandLine, bool /*addPrefix*/, void* argument,
                                      bool /*noUnderscore*/) {
  gCommandRegistry.ExecuteCommand(commandLine, argument);
  return S_OK;
}

HRESULT CKvNativeGate::GetCurrentUCS(KvGeMatrix3d& /*matrix*/) {
  return E_FAIL;
}
