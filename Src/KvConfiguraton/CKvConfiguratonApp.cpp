// The configuration tool's application object: the whole run happens in InitInstance.
#include "CKvConfiguratonApp.h"

#include <KvTyp/KvTyp.h>
#include <KvTyp/KvTypFrames.h>
#include <KvsPlatform.h>
#include <KvxCtl/KvxDialogs.h>
#include <MFC/AfxArguments.h>
#include <Windows/Com.h>
#include <Windows/Console.h>
#include <Windows/Kernel.h>
#include <Windows/User.h>

#include "CDbPaletteDlg.h"
#include "CKvCommandLine.h"
#include "CKvConfiguratonDlg.h"
#include "CKvNativeGate.h"
#include "CommandLineOperation.h"
#include "CommandLineOptions.h"
#include "KtModuleServices.h"
#include "ToolResources.h"
#include "WriteFailureLine.h"
#include "WriteOutputLine.h"

namespace {

constexpr DWORD kCommonControlClasses = 0xFF;
constexpr DWORD kAllLanguages = 0xFFFF;
constexpr const WCHAR* kRegistryKey = u"KvConfiguration";
// The wait flag's frame setting: the frame manager waits for the platform.
constexpr std::int32_t kWaitFrameSetting = 17;
constexpr std::int32_t kWaitFrameValue = -3;
// Room for the program's path (paths of this system run longer than MAX_PATH).
constexpr DWORD kPathCapacity = 4096;

// Calls the outside module zr once, when it is there; its answer is not used.
void CallZr() {
  HMODULE zr = GetModuleHandleW(u"zr.dll");
  if (!zr) zr = LoadLibraryW(u"zr.dll");
  if (!zr) return;
  using ZrEntry = int (*)();
  auto entry = ExportAs<ZrEntry>(GetProcAddress(zr, "ZRF01"));
  if (entry) entry();
}

// Runs the one operation the command line chose; answers the exit code: 1 when more than one was
// chosen, none was (on a line of options without the usage text) or the operation failed, else 0.
int RunChosenOperation(const CommandLineOptions& options, const CKvCommandLine& commandLine) {
  if (!CheckSingleOperation(options)) return 1;
  if (options.m_bWait && gpKvFrmManager) gpKvFrmManager->SetFrameState(kWaitFrameSetting, kWaitFrameValue);
  if (commandLine.OptionMark() && !commandLine.UsageMark() && !HasCommandLineOperation(options)) {
    // Switches and paths without an operation would end with nothing done and nothing said.
    WriteFailureLine(u"no operation given; -help lists the operations");
    return 1;
  }
  const int result = RunCommandLineOperation(options);
  return HasCommandLineOperation(options) && result != 0 ? 1 : 0;
}

}  // namespace

BOOL CKvConfiguratonApp::InitInstance() {
  const INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), kCommonControlClasses};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  auto registerResources = ExportAs<KtRegisterResourceModuleProc>(GetKtExport(KT_ORDINAL_RESOURCE_MODULE));
  if (registerResources) registerResources(m_hInstance, kAllLanguages);
  RegisterToolResources(m_hInstance);
  KvxRegisterObjectClasses();
  SetRegistryKey(kRegistryKey);
  gpKvNativeGate = &gKvNativeGate;
  CoInitialize(nullptr);
  g_hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  g_hStdError = GetStdHandle(STD_ERROR_HANDLE);
  InitProgramModules();

  CommandLineOptions options;
  CKvCommandLine commandLine;
  commandLine.Read(__argc, __wargv, options, __argv);
  // A refused argument: nothing runs and the run fails (its line is written; the option mark is set,
  // so no dialog opens).
  const int exitCode = commandLine.Refused() ? 1 : RunChosenOperation(options, commandLine);
  if (!commandLine.OptionMark())
    ShowMainDialog(commandLine.DatabasePath());
  else if (commandLine.UsageMark())
    WaitForEnter();

  gKtModuleServices.UnregisterModules();
  CoUninitialize();
  AfxPostQuitMessage(exitCode);
  return TRUE;
}

HRESULT CKvConfiguratonApp::InitProgramModules() {
  WCHAR path[kPathCapacity] = {};
  GetModuleFileNameW(nullptr, path, kPathCapacity);
  WCHAR* separator = KvsFindLastPathSeparator(path);
  if (!separator) return E_FAIL;
  separator[1] = 0;  // the folder, with its separator
  AfxInitRichEdit2();
  AfxInitRichEdit();
  // Modules are found by the module table from the program's folder: the current directory is never
  // changed or searched.
  gKtModuleServices.RegisterModules(path);
  CallZr();
  return S_OK;
}

void CKvConfiguratonApp::ShowMainDialog(const KvsStringW& databasePath) {
  CKvConfiguratonDlg dialog;
  dialog.Palette().m_strDatabasePath = databasePath;
  // The dialog is the main window while it runs (the gate's GetMainWnd hands out its handle).
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
}

void CKvConfiguratonApp::WaitForEnter() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  // Only a person at a console presses ENTER: a pipe or file is not waited on (an open pipe would
  // hold the run forever).
  DWORD mode = 0;
  if (!input || !GetConsoleMode(input, &mode)) return;
  WriteOutputLine(u"\r\nPress ENTER to continue...\r\n");
  char byte = 0;
  DWORD read = 0;
  ReadFile(input, &byte, 1, &read, nullptr);
}
