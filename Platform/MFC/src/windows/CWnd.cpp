// Window objects: the permanent and temporary window maps, attach and detach, style and font.
#include <MFC/AfxWin.h>

#include <Windows/Kernel.h>
#include <Windows/Strings.h>
#include <Windows/Testing/Testing.h>

#include <cstdint>

#include "ole/DropTargets.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// Ties window handles to CWnd objects and routes window messages to virtual handlers. The
// permanent map holds borrowed pointers to attached objects, which destroy their window when they
// die; the temporary map owns wrappers made on demand, which do not. CreateEx leaves the new
// object in g_creating, FrameworkWindowProc attaches it at the first message, and later messages
// go through WindowProc and OnWndMsg to a handler or the default. When a window dies, an observer
// clears the handles of its objects.
struct WindowMaps {
  std::map<HWND, CWnd*> permanent;
  std::map<HWND, std::unique_ptr<CWnd>> temporary;
  std::vector<std::unique_ptr<CWnd>> retired;  // temporaries whose window died, kept until the reset
};

// Declared early because Maps registers it as the destroy observer, while its body needs Maps.
void ForgetWindow(HWND window);

// Every attached window's object, and the temporary ones. The MFC reset forgets the entries (windows
// die with the Windows reset); objects still alive then keep a handle that no longer names a window.
WindowMaps& Maps() {
  static auto* maps = [] {
    auto* made = new WindowMaps();  // never destroyed: objects may die at exit
    kvs::testing::registerReset(kvs::testing::ResetOrder::MFC, "mfc.windows", [made] {
      made->permanent.clear();
      // Pointers obtained from FromHandle end here, since clearing the two containers deletes the
      // wrappers.
      for (auto& [window, object] : made->temporary) object->m_hWnd = nullptr;
      made->temporary.clear();
      made->retired.clear();
    });
    kvs::standin::SetWindowDestroyObserver(&ForgetWindow);
    return made;
  }();
  return *maps;
}

std::map<HWND, CWnd*>& PermanentMap() { return Maps().permanent; }

// A destroyed window's objects hold no window any more, and its drop target is revoked.
void ForgetWindow(HWND window) {
  kvs::standin::mfc::RevokeDropTargetsOf(window);
  WindowMaps& maps = Maps();
  if (auto found = maps.permanent.find(window); found != maps.permanent.end()) {
    found->second->m_hWnd = nullptr;
    maps.permanent.erase(found);
  }
  if (auto found = maps.temporary.find(window); found != maps.temporary.end()) {
    found->second->m_hWnd = nullptr;
    // The wrapper is kept rather than deleted because callers may still hold the pointer
    // FromHandle gave them; it now has a null handle.
    maps.retired.push_back(std::move(found->second));
    maps.temporary.erase(found);
  }
}

// Comparing the stored pointer matters: a temporary wrapper may carry a handle without owning it,
// and after a reset an old object's handle may be missing from the map or belong to another
// object.
bool IsPermanent(const CWnd* object) {
  auto found = PermanentMap().find(object->m_hWnd);
  return object->m_hWnd && found != PermanentMap().end() && found->second == object;
}

// The object CreateEx is making a window for, attached at the window's first message.
CWnd* g_creating = nullptr;

// Messages arrive while CreateWindowExW is still running, before CreateEx knows the handle. The
// first one from an unknown window therefore claims the waiting object.
LRESULT FrameworkWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* object = CWnd::FromHandlePermanent(window);
  if (!object && g_creating) {
    object = g_creating;
    // Cleared before anything else runs, so that a second window cannot claim the same object.
    g_creating = nullptr;
    object->Attach(window);
  }
  if (!object) return ::DefWindowProcW(window, message, wParam, lParam);
  return object->WindowProc(message, wParam, lParam);
}

// A null name selects the framework class. An atom is a number in a pointer's place, so it must be
// ruled out before the string comparison reads it.
bool IsFrameworkClass(LPCWSTR className) {
  return !className || (!IS_INTRESOURCE(className) && ::lstrcmpiW(className, kvs::standin::mfc::kFrameworkWindowClass) == 0);
}

}  // namespace

IMPLEMENT_DYNCREATE(CWnd, CObject)

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param) {
  if (m_hWnd) return FALSE;
  const bool framework = IsFrameworkClass(className);
  if (framework) {
    WNDCLASSW windowClass{};
    windowClass.lpszClassName = kvs::standin::mfc::kFrameworkWindowClass;
    windowClass.lpfnWndProc = &FrameworkWindowProc;
    ::RegisterClassW(&windowClass);  // 0 when registered already
  }
  // A handler may create another window while this one is being made, so the outer value is saved
  // and put back. Restoring it also drops this object if no message ever claimed it.
  CWnd* const outer = g_creating;
  // For other classes nothing may wait here, or a framework window created meanwhile would attach
  // to this object.
  g_creating = framework ? this : nullptr;
  const HWND window = ::CreateWindowExW(
      exStyle, framework ? kvs::standin::mfc::kFrameworkWindowClass : className, windowName, style, rect.left, rect.top,
      rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
      (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr, nullptr, param);
  g_creating = outer;
  if (!window) return FALSE;
  // Other classes do not run FrameworkWindowProc, so their window is attached only now and the
  // object misses the creation messages.
  if (!framework && !m_hWnd) Attach(window);
  return m_hWnd == window ? TRUE : FALSE;
}

CWnd::~CWnd() {
  // Only an owner destroys its window. Temporary wrappers, detached objects and objects left over
  // from a reset are not in the map under their handle and leave it alone.
  if (IsPermanent(this)) CWnd::DestroyWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
  auto found = PermanentMap().find(window);
  return found == PermanentMap().end() ? nullptr : found->second;
}

// Gives the permanent object if there is one, else a wrapper reused for each later call with that
// handle. The wrapper belongs to the map, so callers must not delete it.
CWnd* CWnd::FromHandle(HWND window) {
  if (!window) return nullptr;
  if (CWnd* permanent = FromHandlePermanent(window)) return permanent;
  auto& temporary = Maps().temporary[window];
  if (!temporary) {
    temporary = std::make_unique<CWnd>();
    temporary->m_hWnd = window;
  }
  return temporary.get();
}

// Keeps the map one to one: it refuses a null handle, an object that already has a window and a
// window that another object holds.
BOOL CWnd::Attach(HWND window) {
  if (m_hWnd || !window || PermanentMap().count(window)) return FALSE;
  m_hWnd = window;
  PermanentMap()[window] = this;
  // From now on FromHandle must answer the permanent object, so an earlier wrapper is emptied and
  // retired.
  if (auto found = Maps().temporary.find(window); found != Maps().temporary.end()) {
    found->second->m_hWnd = nullptr;
    Maps().retired.push_back(std::move(found->second));
    Maps().temporary.erase(found);
  }
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  const HWND control = parent ? ::GetDlgItem(parent->m_hWnd, static_cast<int>(id)) : nullptr;
  return control ? Attach(control) : FALSE;
}

// Hands the window to the caller still alive; this object's destructor will no longer destroy it.
HWND CWnd::Detach() {
  const HWND window = m_hWnd;
  if (IsPermanent(this)) PermanentMap().erase(window);
  m_hWnd = nullptr;
  return window;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  // Detach clears m_hWnd and the map entry, so the handle is kept in a local for the system call.
  const HWND window = Detach();
  return ::DestroyWindow(window);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  if (!m_hWnd) return FALSE;
  const DWORD old = GetStyle();
  // Removal comes first, so a bit in both masks ends up set. Removing 0x0100 from 0x50210313 gives
  // 0x50210213; removing it again changes nothing and returns FALSE.
  const DWORD changed = (old & ~remove) | add;
  if (changed == old) return FALSE;
  ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
  return TRUE;
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  const HFONT handle = font ? static_cast<HFONT>(*font) : nullptr;
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(handle), redraw);
}

CFont* CWnd::GetFont() const {
  return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
}

void CWnd::GetWindowText(CString& text) const {
  const int length = GetWindowTextLength();
  WCHAR* buffer = text.GetBuffer(length);
  const int copied = ::GetWindowTextW(m_hWnd, buffer, length + 1);
  // The length is set from what was copied, in case it is less than was measured.
  text.ReleaseBuffer(copied);
}

int CWnd::GetDlgItemText(int id, CString& text) const {
  const HWND control = ::GetDlgItem(m_hWnd, id);
  const int length = ::GetWindowTextLengthW(control);
  WCHAR* buffer = text.GetBuffer(length);
  const int copied = ::GetWindowTextW(control, buffer, length + 1);
  text.ReleaseBuffer(copied);
  return copied;
}

void CWnd::ScreenToClient(RECT* rect) const {
  // Both corners are mapped as points, with the null window standing for the screen.
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  ::MapWindowPoints(nullptr, m_hWnd, corners, 2);
  *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CWnd::ClientToScreen(RECT* rect) const {
  POINT corners[2] = {{rect->left, rect->top}, {rect->right, rect->bottom}};
  ::MapWindowPoints(m_hWnd, nullptr, corners, 2);
  *rect = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  // A null predecessor means the top of the Z order, so callers that want the order kept must pass
  // SWP_NOZORDER.
  return ::SetWindowPos(m_hWnd, after ? after->m_hWnd : HWND_TOP, x, y, cx, cy, flags);
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

void CWnd::BeginWaitCursor() { m_cursorBeforeWait = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT)); }

void CWnd::EndWaitCursor() {
  ::SetCursor(m_cursorBeforeWait ? m_cursorBeforeWait : ::LoadCursorW(nullptr, IDC_ARROW));
  m_cursorBeforeWait = nullptr;
}

// ---- Messages ----

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Runs a message through OnWndMsg and falls back to the default procedure if that returns FALSE.
// The message is kept in m_current for Default; a handler may cause a nested message to the same
// object, so the outer one is restored afterwards.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const CurrentMessage outer = m_current;
  m_current = CurrentMessage{message, wParam, lParam};
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  m_current = outer;
  return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

// Repeats the message as it arrived, so a handler that alters its by-value arguments does not
// change what the default procedure sees.
LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam); }

// Unpacks the message for its handler and returns TRUE when it is dealt with. Handlers without a
// return value leave the result at 0, even if they call Default.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (message) {
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_NOTIFY: return OnNotify(wParam, lParam, result);
    case WM_SYSCOMMAND: OnSysCommand(static_cast<UINT>(wParam), lParam); return TRUE;
    case WM_PAINT: OnPaint(); return TRUE;
    case WM_QUERYDRAGICON: *result = reinterpret_cast<LRESULT>(OnQueryDragIcon()); return TRUE;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return TRUE;
    case WM_SIZING: OnSizing(static_cast<UINT>(wParam), reinterpret_cast<RECT*>(lParam)); return TRUE;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                         HIWORD(static_cast<std::uintptr_t>(lParam)));
      return TRUE;
    case WM_CLOSE: OnClose(); return TRUE;
    case WM_DESTROY: OnDestroy(); return TRUE;
    case WM_SHOWWINDOW: OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return TRUE;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); return TRUE;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE: {
      // The casts keep the sign: a low word of 0xFFFF is x = -1, not 65535, as happens left of the
      // client area while the mouse is captured.
      const CPoint point(static_cast<std::int16_t>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                         static_cast<std::int16_t>(HIWORD(static_cast<std::uintptr_t>(lParam))));
      if (message == WM_LBUTTONDOWN)
        OnLButtonDown(static_cast<UINT>(wParam), point);
      else
        OnMouseMove(static_cast<UINT>(wParam), point);
      return TRUE;
    }
    default: return FALSE;
  }
}

// FALSE sends the message on to DefWindowProc in WindowProc, so this handler and OnNotify need no
// Default call.
BOOL CWnd::OnCommand(WPARAM, LPARAM) { return FALSE; }
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) { return FALSE; }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnSizing(UINT, RECT*) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
