// The control wrappers and menus.
#include <MFC/AfxWin.h>

#include <Windows/Testing/Testing.h>

#include <map>
#include <memory>

// Wraps buttons, tab controls and menus in objects that work by sending messages or calling the
// system on a handle. Button creation ends with an attached window or with none. Menu wrappers
// come from a shared map that lends handles, so asking for the same menu again gives the same
// object until the reset.
BOOL CButton::Create(const WCHAR* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (m_hWnd) return FALSE;
  const HWND window = ::CreateWindowExW(0, WC_BUTTONW, text, style, rect.left, rect.top, rect.right - rect.left,
                                        rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  if (!window) return FALSE;
  if (Attach(window)) return TRUE;
  ::DestroyWindow(window);
  return FALSE;
}

int CTabCtrl::InsertItem(int index, const WCHAR* text) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<WCHAR*>(text);
  return static_cast<int>(SendMessage(TCM_INSERTITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}

CMenu* CMenu::FromHandle(HMENU menu) {
  using Map = std::map<HMENU, std::unique_ptr<CMenu>>;
  static Map* wrappers = [] {
    auto* made = new Map();  // never destroyed: menus may be asked for while the process ends
    // The wrappers lend their handles: they let go of them rather than destroy the menus.
    kvs::testing::registerReset(kvs::testing::ResetOrder::MFC, "mfc.menus", [made] {
      for (auto& [handle, wrapper] : *made) wrapper->Detach();
      made->clear();
    });
    return made;
  }();
  if (!menu) return nullptr;
  auto& wrapper = (*wrappers)[menu];
  // The lookup above adds an empty entry for a new handle, which is filled here.
  if (!wrapper) {
    wrapper = std::make_unique<CMenu>();
    wrapper->m_hMenu = menu;
  }
  return wrapper.get();
}

int CMenu::GetMenuString(UINT item, CString& text, UINT flags) const {
  // With no buffer the call only measures. A text of 5 characters then needs a count of 6 below,
  // as the count includes the terminator.
  const int length = ::GetMenuStringW(m_hMenu, item, nullptr, 0, flags);
  WCHAR* buffer = text.GetBuffer(length);
  const int copied = ::GetMenuStringW(m_hMenu, item, buffer, length + 1, flags);
  text.ReleaseBuffer(copied);
  return copied;
}
