// Thin wrappers over the built-in controls (Windows/Controls.h) and menus: CButton, CEdit, CStatic,
// CTabCtrl and CMenu. Attach one to a dialog's control with SubclassDlgItem, or take a temporary one
// from GetDlgItem.
#pragma once

#include <MFC/Afx.h>
#include <Windows/Controls.h>
#include <Windows/WindowPos.h>

class KVS_MFC_API CButton : public CWnd {
 public:
  // A child button (style: BS_... and WS_...); FALSE when the object has a window or it cannot be made.
  BOOL Create(const WCHAR* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
};

class KVS_MFC_API CEdit : public CWnd {
 public:
  BOOL SetReadOnly(BOOL readOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, readOnly)); }
  void SetSel(int start, int end) { SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end); }
};

class KVS_MFC_API CStatic : public CWnd {};

class KVS_MFC_API CTabCtrl : public CWnd {
 public:
  // Inserts an item with that text; its index, or -1.
  int InsertItem(int index, const WCHAR* text);
  int GetItemCount() const { return static_cast<int>(SendMessage(TCM_GETITEMCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(TCM_GETCURSEL)); }
  // The previous selection; -1 when the index is out of range. Sends no notification.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index))); }
  BOOL GetItem(int index, TCITEMW* item) const {
    return static_cast<BOOL>(SendMessage(TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(item)));
  }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS)); }
};

// A menu over a handle; FromHandle answers a temporary wrapper kept until the MFC reset.
class KVS_MFC_API CMenu {
 public:
  CMenu() = default;
  // The menu is destroyed with the object unless it was detached.
  ~CMenu() { DestroyMenu(); }
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // A new popup menu attached to the object; FALSE when it holds one already.
  BOOL CreatePopupMenu() {
    if (m_hMenu) return FALSE;
    m_hMenu = ::CreatePopupMenu();
    return m_hMenu != nullptr;
  }
  // Takes a menu handle (FALSE when the object holds one already or the handle is null).
  BOOL Attach(HMENU menu) {
    if (m_hMenu || !menu) return FALSE;
    m_hMenu = menu;
    return TRUE;
  }
  // Lets go of the menu without destroying it.
  HMENU Detach() {
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    return menu;
  }
  // Destroys the menu held (and its sub-menus); FALSE when there is none.
  BOOL DestroyMenu() {
    if (!m_hMenu) return FALSE;
    const BOOL destroyed = ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    return destroyed;
  }

  static CMenu* FromHandle(HMENU menu);
  HMENU GetSafeHmenu() const { return m_hMenu; }
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const WCHAR* text = nullptr) {
    return ::AppendMenuW(m_hMenu, flags, id, text);
  }
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  int GetMenuString(UINT item, CString& text, UINT flags) const;

  HMENU m_hMenu = nullptr;
};
