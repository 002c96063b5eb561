// The combo box object over the built-in control, and the headless owner-draw reflection.
#include <MFC/AfxWin.h>

// Creates a combo box window and ties it to its object, reads item texts, and passes owner-draw
// requests to the object. AfxDrawComboItem finds the object through the permanent window map, so
// only an attached CComboBox gets its DrawItem called.
BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (m_hWnd) return FALSE;
  const HWND parentWindow = parent ? parent->GetSafeHwnd() : nullptr;
  const HWND window = ::CreateWindowExW(0, WC_COMBOBOXW, u"", style, rect.left, rect.top, rect.right - rect.left,
                                        rect.bottom - rect.top, parentWindow,
                                        reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr, nullptr);
  if (!window) return FALSE;
  // A window that cannot be attached would have no owner, so it is destroyed before failing.
  if (Attach(window)) return TRUE;
  ::DestroyWindow(window);
  return FALSE;
}

int CComboBox::GetLBText(int index, CString& text) const {
  const int length = GetLBTextLen(index);
  if (length < 0) {
    text.Empty();
    return CB_ERR;
  }
  WCHAR* buffer = text.GetBuffer(length);
  const int copied = Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
  // The string takes the copied count as its length; a negative result leaves it empty while the
  // error is still returned.
  text.ReleaseBuffer(copied < 0 ? 0 : copied);
  return copied;
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL AfxDrawComboItem(HWND combo, UINT item, UINT state, const RECT& rect, HDC dc) {
  auto* box = dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(combo));
  DRAWITEMSTRUCT drawItem{};
  if (!box || !kvs::standin::MakeComboDrawItem(combo, item, state, rect, dc, drawItem)) return FALSE;
  box->DrawItem(&drawItem);
  return TRUE;
}
