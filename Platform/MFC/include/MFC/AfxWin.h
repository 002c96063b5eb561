// The application object and the program entry: CWinApp with its run function, the main-window
// pointer, the framework's initialisation calls, and AfxWinMain for a program's main().
//
// Implementation notes: headless. A program defines one global CWinApp-derived object and calls
// AfxWinMain(argc, argv) from main(). AfxWinMain sets the instance handle, the command line and the
// argument vector (__argc/__wargv), then calls InitInstance; when it answers FALSE the exit code is
// ExitInstance's, otherwise Run's. There is no message loop: Run calls ExitInstance at once. The exit
// code an application sets with AfxPostQuitMessage is what the base ExitInstance answers (0 unless
// set).
#pragma once

#include <MFC/Afx.h>
#include <MFC/AfxGdi.h>  // CDC and the GDI objects, beside CWnd
#include <MFC/AfxResource.h>
#include <Windows/Controls.h>
#include <Windows/Types.h>

class CFont;
class CRgn;

// A window object over a window handle. Attach (and Create in the controls) enters the object in the
// permanent window map; Detach, DestroyWindow and the destructor take it out. A window attached so is
// destroyed with its object; a handle set into m_hWnd directly is only borrowed.
class KVS_MFC_API CWnd {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd();

  // The handle, null while no window is attached.
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }
  // The object attached to the window, from the permanent map only; null for any other window.
  static CWnd* FromHandlePermanent(HWND window);
  // FALSE when the object already has a window, the window is null or another object holds it.
  BOOL Attach(HWND window);
  // Takes the window out of the map and answers it (the window stays).
  HWND Detach();
  // Destroys an attached window and detaches it; FALSE without a window.
  virtual BOOL DestroyWindow();

  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
  // Takes the remove bits off the style and puts the add bits on; FALSE without a window or when
  // nothing changes. The flags (SWP_...) are not used headless.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  // WM_SETFONT with the font's handle (null for a null font).
  void SetFont(CFont* font, BOOL redraw = TRUE);
  // The font the window answers to WM_GETFONT, as a temporary wrapper; null when it has none.
  CFont* GetFont() const;
  // Headless: journals the request to "mfc.dialog" (MFC/AfxDlgs.h); the default flags are
  // invalidate, erase and update now (0x105). FALSE without a window.
  BOOL RedrawWindow(const RECT* updateRect = nullptr, CRgn* updateRegion = nullptr, UINT flags = 0x0105);

  HWND m_hWnd = nullptr;
};

// A combo box over the built-in control (Windows/Controls.h).
class KVS_MFC_API CComboBox : public CWnd {
 public:
  // Creates the control as a child of the parent (rect in the parent's coordinates) and attaches it;
  // FALSE when the object already has a window or the control cannot be made.
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  int AddString(LPCWSTR text) { return Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
  int InsertString(int index, LPCWSTR text) {
    return Send(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  }
  void ResetContent() { Send(CB_RESETCONTENT, 0, 0); }
  int GetCount() const { return Send(CB_GETCOUNT, 0, 0); }
  int SetItemData(int index, DWORD_PTR data) {
    return Send(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
  }
  // CB_ERR (as a DWORD_PTR) for an index out of range.
  DWORD_PTR GetItemData(int index) const {
    return static_cast<DWORD_PTR>(::SendMessageW(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
  }
  int GetLBTextLen(int index) const { return Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0); }
  // The item's text into the string (emptied for an index out of range); its length or CB_ERR.
  int GetLBText(int index, CString& text) const;

  // Draws one owner-drawn item; the base draws nothing.
  virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);

 private:
  int Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return static_cast<int>(::SendMessageW(m_hWnd, message, wParam, lParam));
  }
};

// The owner-draw path, headless: builds the structure the combo box would send its parent for the
// item (kvs::standin::MakeComboDrawItem) and hands it to the DrawItem of the CComboBox attached to the
// box, as the parent's reflection does. FALSE when the window is not a combo box with a permanent
// CComboBox.
KVS_MFC_API BOOL AfxDrawComboItem(HWND combo, UINT item, UINT state, const RECT& rect, HDC dc);

class KVS_MFC_API CWinApp {
 public:
  // The process's one application object: a second one alive at the same time is misuse. A null
  // name takes the program file's base name when AfxWinMain starts.
  explicit CWinApp(const WCHAR* appName = nullptr);
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  // The application's start: the base answers TRUE.
  virtual BOOL InitInstance();
  // The application's end; the base answers the exit code set by AfxPostQuitMessage (0 unless set).
  virtual int ExitInstance();
  // Without a message loop: ExitInstance's answer.
  virtual int Run();

  // Keeps the registry key the application's settings would go under ("Software\<key>\<app name>");
  // journaled to "mfc.app" as "SetRegistryKey <key>". A null key is ignored.
  void SetRegistryKey(const WCHAR* registryKey);

  const WCHAR* m_pszAppName = nullptr;      // the application's name
  const WCHAR* m_pszRegistryKey = nullptr;  // null until SetRegistryKey
  const WCHAR* m_pszExeName = nullptr;      // the program file's base name without extension
  HINSTANCE m_hInstance = nullptr;          // the program's module handle
  WCHAR* m_lpCmdLine = nullptr;             // the arguments after the program's path, joined by spaces
                                            // (an argument holding a space or nothing is quoted)
  int m_nCmdShow = 1;                       // SW_SHOWNORMAL
  CWnd* m_pMainWnd = nullptr;               // the main window while the application sets one

 private:
  friend KVS_MFC_API void AfxPostQuitMessage(int exitCode);
  friend KVS_MFC_API int AfxWinMain(int argc, char** argv);
  CString m_appName;
  CString m_registryKey;
  CString m_exeName;
  CString m_commandLine;
  int m_nExitCode = 0;
};

// The application object; null when none exists.
KVS_MFC_API CWinApp* AfxGetApp();
KVS_MFC_API HINSTANCE AfxGetInstanceHandle();
// The application's main window (m_pMainWnd); null without an application.
KVS_MFC_API CWnd* AfxGetMainWnd();
// Sets the exit code the application's base ExitInstance answers (no message queue is involved).
// Without an application it does nothing.
KVS_MFC_API void AfxPostQuitMessage(int exitCode);

// Runs the application object from a program's main(): the argument vector (UTF-8) becomes __argc
// and __wargv (UTF-16; __wargv[0] is the program's path as given) and the application's command
// line; then InitInstance and Run (or ExitInstance when InitInstance answers FALSE). Answers the exit
// code; -1 without an application object.
KVS_MFC_API int AfxWinMain(int argc, char** argv);
// The arguments as AfxWinMain received them; 0 and null before it runs. Valid until the process ends.
extern "C" KVS_MFC_API int __argc;
extern "C" KVS_MFC_API WCHAR** __wargv;

// Control libraries and containment: nothing to load here; they only succeed.
KVS_MFC_API BOOL AfxInitRichEdit();
KVS_MFC_API BOOL AfxInitRichEdit2();
KVS_MFC_API void AfxEnableControlContainer();
