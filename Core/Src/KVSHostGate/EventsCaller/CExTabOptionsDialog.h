// The module's page of the host's options dialog (dialog resource 1007): it embeds the options window
// of the current platform document's parameter object, fitted to the page, and passes the host
// dialog's Cancel, OK, Help and Apply on to it.
#pragma once

#include <Host/AcUiTab.h>
#include <IKvDocuments.h>
#include <KvsPtr.h>

class CExTabOptionsDialog : public CAcUiTabChildDialog {
 public:
  static constexpr UINT IDD = 1007;

  CExTabOptionsDialog();
  // The base's destruction; the parameter object still held (a page never destroyed) is released.
  ~CExTabOptionsDialog() override = default;

  // WM_COMMAND IDCANCEL to the embedded window.
  void OnMainDialogCancel() override;
  // WM_COMMAND IDOK to the embedded window.
  void OnMainDialogOK() override;
  // WM_HELP with an empty help record to the embedded window; TRUE.
  BOOL OnMainDialogHelp() override;
  // The apply message (0x808) to the embedded window.
  void OnMainDialogApply() override;

  // The embedded window; null until the page made it and after it was closed.
  HWND OptionsWindow() const { return m_hOptions; }

 protected:
  // WM_INITDIALOG makes the embedded window, WM_SIZE fits it, WM_DESTROY has the parameter object that
  // made it close it and its change notice (0x809) marks the page dirty; the base procedure runs afterwards
  // in every case.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void CreateOptionsWindow();
  // Places the embedded window over the page's client rectangle (SetWindowPos flags) and tells it
  // its size.
  void FitOptionsWindow(UINT flags);

  HWND m_hOptions = nullptr;
  // The parameter object asked for the embedded window (one reference): the one told to close it, whatever
  // document is current by then.
  MComQIPtr<IKvDocumentParams, &IID_IKvDocumentParams> m_params;
};
