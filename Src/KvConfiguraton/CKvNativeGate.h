// The tool's stub native gate: what the platform libraries ask of a host, answered outside one.
#pragma once

#include <IKvNativeGate.h>

// Answers the version, the main window, the progress and the coordinate-system queries, and hands
// command registration and execution to the tool's CommandRegistry; every other operation keeps the
// interface's default body. Holds no data.
class CKvNativeGate final : public IKvNativeGate {
 public:
  CKvNativeGate() = default;
  ~CKvNativeGate() = default;

  // 7: 0x1000000.
  DWORD getPlatformVersion() override;
  using IKvNativeGate::getPlatformVersion;
  // 10: the application's main window while one is set, else null.
  HWND GetMainWnd() override;
  // 13: null (no progress object).
  IKvsProgress* GetProgress() override;
  // 17: CommandRegistry::RegisterCommand.
  HRESULT RegisterCommand(kvsCmd* command) override;
  // 18: CommandRegistry::ExecuteCommand with the text and the argument; S_OK.
  HRESULT ExecuteCommand(const WCHAR* commandLine, bool addPrefix, void* argument,
                         bool noUnderscore) override;
  // 23: E_FAIL (there is no drawing); the matrix is left as it is.
  HRESULT GetCurrentUCS(KvGeMatrix3d& matrix) override;
};

// The tool's stub gate, stored in gpKvNativeGate at start.
extern CKvNativeGate gKvNativeGate;
