// The options page embedding the platform document's options window.
#include "EventsCaller/CExTabOptionsDialog.h"

#include <IKvDocuments.h>
#include <KvTyp/KvTyp.h>
#include <KvsPtr.h>
#include <Windows/User.h>
#include <Windows/WindowPos.h>

namespace {

// Messages between the page and the embedded window: apply the changes; a value was changed.
constexpr UINT kApplyOptions = 0x808;
constexpr UINT kOptionsChanged = 0x809;
// The placement at creation: position only, no z-order change, frame recomputed, kept hidden.
constexpr UINT kCreatePlacement = SWP_NOSIZE | SWP_NOZORDER | 0x0020 | SWP_HIDEWINDOW;  // 165

// The parameter object of the documents manager's current document; empty without one.
MComQIPtr<IKvDocumentParams, &IID_IKvDocumentParams> CurrentParams() {
  MComQIPtr<IKvDocumentParams, &IID_IKvDocumentParams> params;
  if (!gpKvDocManager) return params;
  IKvDocumentPtr document = gpKvDocManager->GetCurrentDocument();
  if (document) params = document->params();
  return params;
}

}  // namespace

CExTabOptionsDialog::CExTabOptionsDialog() { m_nIDTemplate = IDD; }

LRESULT CExTabOptionsDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      CreateOptionsWindow();
      break;
    case WM_SIZE:
      if (m_hOptions) FitOptionsWindow(SWP_NOZORDER);
      break;
    case WM_DESTROY:
      if (m_params) m_params->CloseOptionsWindow();
      m_params.Release();
      m_hOptions = nullptr;
      break;
    case kOptionsChanged:
      SetDirty(TRUE);
      break;
    default:
      break;
  }
  return CAcUiTabChildDialog::WindowProc(message, wParam, lParam);
}

void CExTabOptionsDialog::CreateOptionsWindow() {
  m_hOptions = nullptr;
  m_params = CurrentParams();
  if (!m_params) return;
  HWND window = nullptr;
  if (FAILED(m_params->CreateOptionsWindow(GetSafeHwnd(), &window)) || !window) return;
  m_hOptions = window;
  FitOptionsWindow(kCreatePlacement);
  ::ShowWindow(m_hOptions, SW_SHOW);
}

void CExTabOptionsDialog::FitOptionsWindow(UINT flags) {
  RECT client{};
  GetClientRect(&client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (flags & SWP_NOSIZE)
    ::SetWindowPos(m_hOptions, nullptr, client.left, client.top, width, height, flags);
  else
    ::MoveWindow(m_hOptions, client.left, client.top, width, height, TRUE);
  ::SendMessageW(m_hOptions, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
}

void CExTabOptionsDialog::OnMainDialogCancel() {
  if (m_hOptions) ::SendMessageW(m_hOptions, WM_COMMAND, IDCANCEL, 0);
}

void CExTabOptionsDialog::OnMainDialogOK() {
  if (m_hOptions) ::SendMessageW(m_hOptions, WM_COMMAND, IDOK, 0);
}

BOOL CExTabOptionsDialog::OnMainDialogHelp() {
  HELPINFO record{};
  record.cbSize = sizeof record;
  if (m_hOptions) ::SendMessageW(m_hOptions, WM_HELP, 0, reinterpret_cast<LPARAM>(&record));
  return TRUE;
}

void CExTabOptionsDialog::OnMainDialogApply() {
  if (m_hOptions) ::SendMessageW(m_hOptions, kApplyOptions, 0, 0);
}
