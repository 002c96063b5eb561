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
#include <Windows/Dialogs.h>
#include <Windows/WindowPos.h>
#include <Windows/Types.h>

class CFont;
struct CPoint;
class CRgn;

// A window object over a window handle. Attach (and Create in the controls) enters the object in the
// permanent window map; Detach, DestroyWindow and the destructor take it out, and so does the window's
// destruction (the object then holds no window). A window attached so is destroyed with its object;
// a handle set into m_hWnd directly is only borrowed.
//
// Messages: a dialog's window (CDialog) and a window made with CreateEx route every message to
// WindowProc, which hands the ones below to their virtual handlers; a derived class overrides a
// handler (no message-map macros). A handler that does not take a message calls the base, whose body
// is Default(): the window's default processing of the message being handled. Unlisted messages go
// to DefWindowProc.
//   WM_COMMAND → OnCommand (FALSE: not handled), WM_NOTIFY → OnNotify, WM_SYSCOMMAND → OnSysCommand,
//   WM_PAINT → OnPaint, WM_QUERYDRAGICON → OnQueryDragIcon, WM_GETMINMAXINFO → OnGetMinMaxInfo,
//   WM_SIZING → OnSizing, WM_SIZE → OnSize, WM_CLOSE → OnClose, WM_DESTROY → OnDestroy,
//   WM_SHOWWINDOW → OnShowWindow, WM_WINDOWPOSCHANGED → OnWindowPosChanged,
//   WM_LBUTTONDOWN → OnLButtonDown, WM_MOUSEMOVE → OnMouseMove (the point in client coordinates).
class CMenu;
class KVS_MFC_API CWnd : public CObject {
  DECLARE_DYNCREATE(CWnd)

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
  // The permanent object, else a temporary one that borrows the handle (kept until the MFC reset,
  // or the end of the process in programs; it holds no window once the window is gone). Null for
  // a null handle.
  static CWnd* FromHandle(HWND window);
  // FALSE when the object already has a window, the window is null or another object holds it.
  BOOL Attach(HWND window);
  // Takes the window out of the map and answers it (the window stays).
  HWND Detach();
  // Attaches the dialog's control of that id; FALSE when there is none or Attach refuses.
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  // Destroys an attached window and detaches it; FALSE without a window.
  virtual BOOL DestroyWindow();
  // Makes a window whose every message goes to this object's WindowProc and attaches it (before
  // WM_CREATE). A null class name, or kvs::standin::mfc::kFrameworkWindowClass, is the framework's
  // window class, registered on first use; any other registered class keeps its own procedure (the
  // object is attached, messages are not routed). The rectangle is in the parent's client
  // coordinates; a child's id is id. FALSE when the object has a window already or the window cannot
  // be made.
  virtual BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id, LPVOID param = nullptr);

  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)); }
  // Takes the remove bits off the style and puts the add bits on; FALSE without a window or when
  // nothing changes. The flags (SWP_...) are not used headless.
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  int SetDlgCtrlID(int id) { return static_cast<int>(::SetWindowLongW(m_hWnd, GWL_ID, id)); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  // The child of that id as FromHandle gives it; null when none.
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  // WM_SETFONT with the font's handle (null for a null font).
  void SetFont(CFont* font, BOOL redraw = TRUE);
  // The font the window answers to WM_GETFONT, as a temporary wrapper; null when it has none.
  CFont* GetFont() const;
  // Headless: journals the request to "mfc.dialog" (MFC/AfxDlgs.h); the default flags are
  // invalidate, erase and update now (0x105). FALSE without a window.
  BOOL RedrawWindow(const RECT* updateRect = nullptr, CRgn* updateRegion = nullptr, UINT flags = 0x0105);

  // ---- Text ----
  void SetWindowText(const WCHAR* text) { ::SetWindowTextW(m_hWnd, text); }
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  void SetDlgItemText(int id, const WCHAR* text) { ::SetDlgItemTextW(m_hWnd, id, text); }
  int GetDlgItemText(int id, CString& text) const;
  void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }

  // ---- Geometry, z-order, painting ----
  void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  void ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
  void ScreenToClient(RECT* rect) const;
  void ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
  void ClientToScreen(RECT* rect) const;
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  void MoveWindow(const RECT* rect, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
  }
  // after: the window to go below (null: the top).
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  void SetRedraw(BOOL redraw = TRUE) { ::SendMessageW(m_hWnd, WM_SETREDRAW, redraw, 0); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  HICON SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                                                  reinterpret_cast<LPARAM>(icon)));
  }
  HICON GetIcon(BOOL big) const {
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_GETICON, big ? ICON_BIG : ICON_SMALL, 0));
  }
  // The system menu as a temporary CMenu (CMenu::FromHandle); null without a window or after revert.
  CMenu* GetSystemMenu(BOOL revert) const;

  // ---- Messages ----
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
  }
  // The wait cursor: journaled through SetCursor (Windows/WindowPos.h); End puts the one before back.
  void BeginWaitCursor();
  void EndWaitCursor();

  // A posted message before it is dispatched (the modal loop asks the target window and its parents
  // up to the dialog); TRUE consumes it. The base answers FALSE.
  virtual BOOL PreTranslateMessage(MSG* message);
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // The window's own default processing (DefWindowProcW; a dialog's default dialog processing).
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;

 protected:
  // Hands a message to its handler; FALSE when none takes it.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The default processing of the message being handled.
  LRESULT Default();

  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void OnSysCommand(UINT id, LPARAM lParam);
  virtual void OnPaint();
  virtual HCURSOR OnQueryDragIcon();
  virtual void OnGetMinMaxInfo(MINMAXINFO* info);
  virtual void OnSizing(UINT side, RECT* rect);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnClose();
  virtual void OnDestroy();
  virtual void OnShowWindow(BOOL show, UINT status);
  virtual void OnWindowPosChanged(WINDOWPOS* position);
  virtual void OnLButtonDown(UINT flags, CPoint point);
  virtual void OnMouseMove(UINT flags, CPoint point);

 private:
  struct CurrentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };
  CurrentMessage m_current;
  HCURSOR m_cursorBeforeWait = nullptr;
};

namespace kvs::standin::mfc {
// The framework's window class: its procedure hands every message to the attached object's WindowProc.
inline constexpr const WCHAR* kFrameworkWindowClass = u"AfxWnd";
}  // namespace kvs::standin::mfc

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
  int GetCurSel() const { return Send(CB_GETCURSEL, 0, 0); }
  int SetCurSel(int index) { return Send(CB_SETCURSEL, static_cast<WPARAM>(index), 0); }
  // Whole text / prefix, ignoring case, after start (-1: from the first); CB_ERR when none.
  int FindStringExact(int start, LPCWSTR text) const {
    return Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text));
  }
  int FindString(int start, LPCWSTR text) const {
    return Send(CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text));
  }
  int SelectString(int start, LPCWSTR text) {
    return Send(CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text));
  }
  void ShowDropDown(BOOL show = TRUE) { Send(CB_SHOWDROPDOWN, show, 0); }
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
  // The icon token of the resource handle's module for that id (Windows/WindowPos.h, LoadIconW).
  HICON LoadIcon(UINT id) const;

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

#include <MFC/AfxCtrls.h>
#include <MFC/AfxDialog.h>
