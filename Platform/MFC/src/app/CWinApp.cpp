// The application object and its run from a program's main(), headless.
#include <MFC/AfxWin.h>

#include <MFC/AfxArguments.h>
#include <MFC/AfxResource.h>
#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Journal.h>
#include <Windows/Testing/Testing.h>

#include <filesystem>
#include <string>
#include <vector>

extern "C" {
KVS_MFC_API int __argc = 0;
KVS_MFC_API WCHAR** __wargv = nullptr;
KVS_MFC_API char** __argv = nullptr;
}

namespace {

CWinApp* s_app = nullptr;

// The argument vector as UTF-16, kept for the life of the process.
std::vector<std::u16string>& Arguments() {
  static auto* arguments = new std::vector<std::u16string>();
  return *arguments;
}
std::vector<WCHAR*>& ArgumentPointers() {
  static auto* pointers = new std::vector<WCHAR*>();
  return *pointers;
}
// The argument vector as received, kept for the life of the process.
std::vector<std::string>& ByteArguments() {
  static auto* arguments = new std::vector<std::string>();
  return *arguments;
}
std::vector<char*>& BytePointers() {
  static auto* pointers = new std::vector<char*>();
  return *pointers;
}

void SetArguments(int argc, char** argv) {
  std::vector<std::u16string>& arguments = Arguments();
  std::vector<WCHAR*>& pointers = ArgumentPointers();
  arguments.clear();
  for (int i = 0; i < argc; ++i) arguments.push_back(kvs::standin::FromUtf8(argv[i] ? argv[i] : ""));
  pointers.clear();
  for (std::u16string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  std::vector<std::string>& bytes = ByteArguments();
  std::vector<char*>& bytePointers = BytePointers();
  bytes.clear();
  for (int i = 0; i < argc; ++i) bytes.emplace_back(argv[i] ? argv[i] : "");
  bytePointers.clear();
  for (std::string& argument : bytes) bytePointers.push_back(argument.data());
  bytePointers.push_back(nullptr);
  __argc = argc;
  __wargv = pointers.data();
  __argv = bytePointers.data();
}

// The arguments after the program's path, joined by spaces; one holding a space, a tab or nothing is
// put in double quotes.
CString JoinedCommandLine() {
  CString line;
  const std::vector<std::u16string>& arguments = Arguments();
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (i > 1) line += u' ';
    const std::u16string& argument = arguments[i];
    bool quote = argument.empty() || argument.find_first_of(u" \t") != std::u16string::npos;
    if (quote) line += u'"';
    line += argument.c_str();
    if (quote) line += u'"';
  }
  return line;
}

}  // namespace

CWinApp::CWinApp(const WCHAR* appName) {
  if (s_app) kvs::testing::misuse("CWinApp: a second application object while one exists");
  s_app = this;
  if (appName) {
    m_appName = appName;
    m_pszAppName = m_appName.GetString();
  }
}

CWinApp::~CWinApp() {
  if (s_app == this) s_app = nullptr;
}

BOOL CWinApp::InitInstance() {
  return TRUE;
}

int CWinApp::ExitInstance() {
  return m_nExitCode;
}

int CWinApp::Run() {
  return ExitInstance();
}

HICON CWinApp::LoadIcon(UINT id) const { return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(static_cast<WORD>(id))); }

void CWinApp::SetRegistryKey(const WCHAR* registryKey) {
  if (!registryKey) return;
  m_registryKey = registryKey;
  m_pszRegistryKey = m_registryKey.GetString();
  kvs::testing::record("mfc.app", "SetRegistryKey", kvs::standin::ToUtf8(registryKey));
}

CWinApp* AfxGetApp() {
  return s_app;
}

HINSTANCE AfxGetInstanceHandle() {
  return s_app ? s_app->m_hInstance : nullptr;
}

CWnd* AfxGetMainWnd() {
  return s_app ? s_app->m_pMainWnd : nullptr;
}

void AfxPostQuitMessage(int exitCode) {
  if (s_app) s_app->m_nExitCode = exitCode;
}

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = s_app;
  if (!app) return -1;
  SetArguments(argc, argv);
  app->m_hInstance = GetModuleHandleW(nullptr);
  app->m_exeName = kvs::standin::FromUtf8(kvs::standin::ProgramPath().stem().string()).c_str();
  app->m_pszExeName = app->m_exeName.GetString();
  if (!app->m_pszAppName) {
    app->m_appName = app->m_exeName;
    app->m_pszAppName = app->m_appName.GetString();
  }
  app->m_commandLine = JoinedCommandLine();
  app->m_lpCmdLine = app->m_commandLine.GetBuffer(0);
  if (!app->InitInstance()) return app->ExitInstance();
  return app->Run();
}

BOOL AfxInitRichEdit() {
  return TRUE;
}

BOOL AfxInitRichEdit2() {
  return TRUE;
}

void AfxEnableControlContainer() {}
