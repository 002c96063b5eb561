// Window objects: the permanent window map, attach and detach, style and font.
#include <MFC/AfxWin.h>

#include <Windows/Testing/Testing.h>

#include <map>

namespace {

// Every attached window's object. The MFC reset forgets the entries (windows die with the Windows
// reset); objects still alive then keep a handle that no longer names a window.
std::map<HWND, CWnd*>& PermanentMap() {
  static auto* map = [] {
    auto* made = new std::map<HWND, CWnd*>();  // never destroyed: objects may die at exit
    kvs::testing::registerReset(kvs::testing::ResetOrder::MFC, "mfc.windows", [made] { made->clear(); });
    return made;
  }();
  return *map;
}

bool IsPermanent(const CWnd* object) {
  auto found = PermanentMap().find(object->m_hWnd);
  return object->m_hWnd && found != PermanentMap().end() && found->second == object;
}

}  // namespace

CWnd::~CWnd() {
  if (IsPermanent(this)) CWnd::DestroyWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND window) {
  auto found = PermanentMap().find(window);
  return found == PermanentMap().end() ? nullptr : found->second;
}

BOOL CWnd::Attach(HWND window) {
  if (m_hWnd || !window || PermanentMap().count(window)) return FALSE;
  m_hWnd = window;
  PermanentMap()[window] = this;
  return TRUE;
}

HWND CWnd::Detach() {
  const HWND window = m_hWnd;
  if (IsPermanent(this)) PermanentMap().erase(window);
  m_hWnd = nullptr;
  return window;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  const HWND window = Detach();
  return ::DestroyWindow(window);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT) {
  if (!m_hWnd) return FALSE;
  const DWORD old = GetStyle();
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
