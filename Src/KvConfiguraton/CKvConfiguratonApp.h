// The configuration tool's application object: the whole run happens in InitInstance.
#pragma once

#include <KT/KT.h>
#include <MFC/Afx.h>
#include <Windows/Types.h>

// Prepares the platform libraries to run outside the host, reads the command line, runs its one
// operation or opens the main dialog, and leaves the platform as it found it.
//
// Exit codes: 0 on success, for the usage text and when no operation runs; 1 when the operation
// failed, more than one was requested or an option matched nothing; 255 (-1) for conflicting 3D switches (the
// process ends while the command line is read).
class CKvConfiguratonApp final : public CWinApp {
 public:
  CKvConfiguratonApp() = default;

  // Always TRUE; the exit code is left with the framework (AfxPostQuitMessage).
  BOOL InitInstance() override;

 private:
  // The program's folder, the rich-edit libraries, the platform modules and the outside module zr.
  // E_FAIL (ignored) when the program's file name holds no folder.
  HRESULT InitProgramModules();
  // The main dialog on the database path (empty: the one from the settings).
  void ShowMainDialog(const KvsStringW& databasePath);
  // After the usage text: waits for one byte of standard input when it is a console.
  void WaitForEnter();
};

// The tool's application object.
extern CKvConfiguratonApp theApp;
